# The game's tests build their sheet databases with the sheet tool.
target_link_libraries(${exe} PRIVATE SheetTool)
