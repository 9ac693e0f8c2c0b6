# The fuzz targets, one source file each (fuzz/<name>.cpp) with its seed corpus in
# fuzz/corpus/<name>/ and the inputs the fuzzers found in fuzz/found/<name>/. Read by
# fuzz/CMakeLists.txt (the libFuzzer build) and by tests/reliability (the replay tests).
set(KRFUZZ_TARGETS
    KRGenConvertFuzz
    KRGenDoubleFormatFuzz
    KRGenHandleMapFuzz
    KRGenTimeMaskFuzz
    KRStvJsonFuzz
    KRStvKeyMappingFuzz
    KRStvValueFuzz)
