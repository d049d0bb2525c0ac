# zlib's crc32 is the oracle of the CRC tests.
find_package(ZLIB REQUIRED)
target_link_libraries(${exe} PRIVATE ZLIB::ZLIB)
