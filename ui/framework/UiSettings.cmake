# Build settings of the screens, compiled into the generated header
# ui/framework/UiSettings.h in the build tree.
set(VELNOR_SUPPORT_EMAIL "support@velnor.app" CACHE STRING "Recipient of the support e-mails the feedback buttons open")
set(VELNOR_LICENSE_URL "https://velnor.app/licence" CACHE STRING "Address of the licence page")
set(VELNOR_PRIVACY_URL "https://velnor.app/privacy" CACHE STRING "Address of the privacy page")

foreach(setting VELNOR_SUPPORT_EMAIL VELNOR_LICENSE_URL VELNOR_PRIVACY_URL)
    # Quotes and backslashes would need escaping in the generated C++ string.
    if("${${setting}}" STREQUAL "" OR NOT "${${setting}}" MATCHES "^[!-~]+$" OR "${${setting}}" MATCHES "[\"\\]")
        message(FATAL_ERROR "${setting} must be printable ASCII without spaces, quotes or backslashes")
    endif()
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/ui/framework/UiSettings.h.in
    ${PROJECT_BINARY_DIR}/generated/ui/framework/UiSettings.h @ONLY)
target_include_directories(ui_framework PUBLIC ${PROJECT_BINARY_DIR}/generated)
