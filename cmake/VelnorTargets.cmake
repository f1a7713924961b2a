# Assets made at build time (atlases, covers) go here; the app and the tests
# search this folder after the source assets.
if(EMSCRIPTEN)
    set(VELNOR_BUILT_ASSETS "" CACHE PATH "The assets a desktop build made (its build folder's assets/)")
else()
    set(VELNOR_BUILT_ASSETS ${PROJECT_BINARY_DIR}/assets)
endif()

# Component classes register themselves from their own object files, which
# nothing else references, so every program links our static libraries whole
# (a shared library is loaded whole anyway): a template can name any class of a
# library the program links.
function(velnor_whole_libraries out)
    set(items "")
    foreach(item IN LISTS ARGN)
        set(ours FALSE)
        if(TARGET ${item})
            get_target_property(ours ${item} VELNOR_LIBRARY)
            get_target_property(kind ${item} TYPE)
        endif()
        if(ours AND kind STREQUAL "STATIC_LIBRARY")
            list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${item}>")
        else()
            list(APPEND items ${item})
        endif()
    endforeach()
    set(${out} ${items} PARENT_SCOPE)
endfunction()

# Marks libraries as ours: linked whole, and listed for the layer check of the built libraries.
function(velnor_mark_libraries)
    set_target_properties(${ARGN} PROPERTIES VELNOR_LIBRARY TRUE)
    set_property(GLOBAL APPEND PROPERTY VELNOR_LIBRARIES ${ARGN})
endfunction()

# One library per source folder (not its subfolders, which are libraries of
# their own), static unless BUILD_SHARED_LIBS is on. Sources are collected from
# the folder so that adding a file needs no edit here.
function(velnor_library name folder)
    file(GLOB sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        # A folder whose first file has not been written yet still gives a target.
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${sources} "")
    endif()
    add_library(${name} ${sources})
    velnor_mark_libraries(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    velnor_whole_libraries(links ${ARGN})
    target_link_libraries(${name} PUBLIC ${links})
endfunction()

# Links a program with libraries, ours whole.
function(velnor_link target)
    velnor_whole_libraries(links ${ARGN})
    target_link_libraries(${target} PRIVATE ${links})
endfunction()

# One test program per test folder, each test case registered with CTest.
function(velnor_test name folder)
    file(GLOB sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    velnor_link(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        VELNOR_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/${folder}/fixtures")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "VELNOR_ASSETS=${PROJECT_SOURCE_DIR}/assets:${VELNOR_BUILT_ASSETS}")
endfunction()
