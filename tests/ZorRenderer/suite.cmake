# zlib's crc32 is the oracle of the resource-path checksums.
find_package(ZLIB REQUIRED)
target_link_libraries(${exe} PRIVATE ZLIB::ZLIB)
