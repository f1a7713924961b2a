# Build settings of the save and the free-ticket timer, compiled into the
# generated header economy/EconomySettings.h in the build tree. Saves written
# with one key and IV pair can only be read with the same pair, so a build that
# must read the saves of earlier builds keeps these values.
set(VELNOR_SAVE_AES_KEY "Hb4rTq9ZmX2cPv7L" CACHE STRING "AES-128 key of the save document: 16 ASCII characters")
set(VELNOR_SAVE_AES_IV "8061725394017263" CACHE STRING "CBC initialisation vector of the save document: 16 ASCII characters")
set(VELNOR_NTP_SERVER1 "time.nist.gov" CACHE STRING "NTP server asked by builds whose project type is not 2")
set(VELNOR_NTP_SERVER2 "pool.ntp.org" CACHE STRING "NTP server asked by builds of project type 2")

foreach(setting VELNOR_SAVE_AES_KEY VELNOR_SAVE_AES_IV)
    string(LENGTH "${${setting}}" length)
    # Quotes and backslashes would need escaping in the generated C++ string.
    if(NOT length EQUAL 16 OR NOT "${${setting}}" MATCHES "^[ -~]+$" OR "${${setting}}" MATCHES "[\"\\]")
        message(FATAL_ERROR "${setting} must be 16 printable ASCII characters without quotes or backslashes")
    endif()
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/economy/EconomySettings.h.in
    ${PROJECT_BINARY_DIR}/generated/economy/EconomySettings.h @ONLY)
target_include_directories(economy PUBLIC ${PROJECT_BINARY_DIR}/generated)
