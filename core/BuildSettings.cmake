# Build settings of the app core, compiled into the generated header
# core/BuildSettings.h in the build tree.
set(VELNOR_APPSFLYER_DEV_KEY "Qm7TzLp2VwNc8RbKd4HsJf" CACHE STRING "Developer key of the attribution-analytics SDK")
set(VELNOR_APPSFLYER_ANDROID_ID "com.velnor.reader" CACHE STRING "Android application identifier registered with the attribution service")
set(VELNOR_APPSFLYER_IOS_ID "6474021583" CACHE STRING "Numeric store identifier of the iOS edition")
set(VELNOR_PROJECT_TYPE "2" CACHE STRING "Build variant; 2 filters the log to errors")
set(VELNOR_APP_VER "V1.0.0" CACHE STRING "Version text shown to the user")
set(VELNOR_VERSION_CODE "1" CACHE STRING "Version code the desktop host reports")
set(VELNOR_HOST_KEY_SIGN "desktop-unsigned" CACHE STRING "Signing-key digest text the desktop host reports")
set(VELNOR_STORE_PUBLIC_KEY "" CACHE STRING "The store's Ed25519 public key (Base64 of its 32 bytes) that purchase receipts are checked with; the desktop host hands over its sandbox store's instead")

configure_file(${PROJECT_SOURCE_DIR}/core/BuildSettings.h.in
    ${PROJECT_BINARY_DIR}/generated/core/BuildSettings.h @ONLY)
target_include_directories(core PUBLIC ${PROJECT_BINARY_DIR}/generated)
