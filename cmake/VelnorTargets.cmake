# Assets made at build time (atlases, covers) go here; the app and the tests
# search this folder after the source assets.
set(VELNOR_BUILT_ASSETS ${PROJECT_BINARY_DIR}/assets)

# One static library per source folder (not its subfolders, which are libraries
# of their own). Sources are collected from the folder so that adding a file
# needs no edit here.
function(velnor_library name folder)
    file(GLOB sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        # A folder whose first file has not been written yet still gives a target.
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${sources} "")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test program per test folder, each test case registered with CTest.
function(velnor_test name folder)
    file(GLOB sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        VELNOR_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/${folder}/fixtures")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "VELNOR_ASSETS=${PROJECT_SOURCE_DIR}/assets:${VELNOR_BUILT_ASSETS}")
endfunction()

# Component classes register themselves from their own object files, which
# nothing else references; a program that instantiates templates links the
# libraries holding them whole, so that every class is found by name. Members
# already loaded this way are not loaded again in the ordinary link order.
set(VELNOR_COMPONENT_LIBRARIES engine_res engine_ui engine_render core platform ui_widgets effects ui_framework
    ui_screens)
function(velnor_link_whole target)
    set(archives "")
    foreach(library IN LISTS ARGN)
        string(APPEND archives " $<TARGET_FILE:${library}>")
    endforeach()
    target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive${archives} -Wl,--no-whole-archive")
endfunction()
