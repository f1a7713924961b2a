# The web build's site: velnor.js, velnor.wasm, velnor.data (assets and fonts)
# and the page's own files, in <build>/site, which `./velnor.sh web` serves.
set(VELNOR_WEB_SITE ${PROJECT_BINARY_DIR}/site)
set(web_page ${PROJECT_SOURCE_DIR}/platform/web/page)

# Options given more than once are written "SHELL:...", which CMake does not fold into one.
# The system files the text layer names (fonts, the hyphenation dictionary), at the same paths in
# the page's file system.
file(GLOB text_sources ${PROJECT_SOURCE_DIR}/engine/text/*.cpp)
set(web_system_files)
foreach(source IN LISTS text_sources)
    file(STRINGS ${source} lines REGEX "\"/usr/share/(fonts|hyphen)/[^\"]+\"")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "/usr/share/(fonts|hyphen)/[^\"]+" file "${line}")
        list(APPEND web_system_files "SHELL:--preload-file ${file}@${file}")
    endforeach()
endforeach()
set(VELNOR_WEB_ICU_DATA "" CACHE PATH "The folder of the ICU data file the web libraries were built with")

function(velnor_web_site target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELNOR_WEB_SITE} SUFFIX ".js")
    target_link_options(${target} PRIVATE
        -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
        -sEXPORTED_RUNTIME_METHODS=ccall
        --pre-js ${web_page}/storage.js
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
        "SHELL:--preload-file ${VELNOR_BUILT_ASSETS}@/built-assets"
        "SHELL:--preload-file ${VELNOR_WEB_ICU_DATA}@/icu"
        ${web_system_files})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web_page}/storage.js)
    file(GLOB page_files CONFIGURE_DEPENDS ${web_page}/*.html ${web_page}/*.webmanifest ${web_page}/sw.js)
    set(copies)
    foreach(file IN LISTS page_files ITEMS ${PROJECT_SOURCE_DIR}/art/Atlas/atlas1/app_icon.svg)
        get_filename_component(name ${file} NAME)
        if(name STREQUAL "app_icon.svg")
            set(name icon.svg)
        endif()
        add_custom_command(OUTPUT ${VELNOR_WEB_SITE}/${name}
            COMMAND ${CMAKE_COMMAND} -E copy ${file} ${VELNOR_WEB_SITE}/${name} DEPENDS ${file} VERBATIM)
        list(APPEND copies ${VELNOR_WEB_SITE}/${name})
    endforeach()
    add_custom_target(velnor-site ALL DEPENDS ${target} ${copies})
endfunction()
