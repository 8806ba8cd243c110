# What the Windows build gives its files beyond the code: version information (product, version,
# copyright, licence) in the program and its two modules, and in the program its icon, drawn by
# the icon maker at every size Windows shows, and its manifest (cmake/windows/). The program is
# built for the GUI subsystem, so that Explorer opens no console for it; a command started from a
# console writes to that one (see the standard streams in src/io/WindowsFiles.cpp).
if(NOT WIN32)
    return()
endif()
enable_language(RC)

set(TEXTCONVERT_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
set(TEXTCONVERT_RC_DOTTED "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(TEXTCONVERT_WINDOWS_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/windows)

set(TEXTCONVERT_ICO ${CMAKE_CURRENT_BINARY_DIR}/textconvert.ico)
add_custom_command(OUTPUT ${TEXTCONVERT_ICO}
                   COMMAND textconvert_make_icon ico ${TEXTCONVERT_ICO}
                   DEPENDS textconvert_make_icon VERBATIM)
configure_file(${TEXTCONVERT_WINDOWS_TEMPLATES}/textconvert.manifest.in
               ${CMAKE_CURRENT_BINARY_DIR}/textconvert.manifest @ONLY)

# textconvert_windows_resources(target description): the target's version information, and, for
# the program, its icon and manifest.
function(textconvert_windows_resources target description)
    get_target_property(type ${target} TYPE)
    set(TEXTCONVERT_RC_DESCRIPTION "${description}")
    set(TEXTCONVERT_RC_NAME ${target})
    set(TEXTCONVERT_RC_EXTRA "")
    set(depends "")
    if(type STREQUAL "EXECUTABLE")
        set(TEXTCONVERT_RC_TYPE VFT_APP)
        set(TEXTCONVERT_RC_FILE ${target}.exe)
        # IDI_ICON1 is the name Qt loads as its windows' icon; the manifest is resource 1 of
        # type 24 (RT_MANIFEST), the one a program's start reads.
        string(CONCAT TEXTCONVERT_RC_EXTRA
               "IDI_ICON1 ICON \"${TEXTCONVERT_ICO}\"\n"
               "1 24 \"${CMAKE_CURRENT_BINARY_DIR}/textconvert.manifest\"")
        set(depends ${TEXTCONVERT_ICO} ${CMAKE_CURRENT_BINARY_DIR}/textconvert.manifest)
        set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    else()
        set(TEXTCONVERT_RC_TYPE VFT_DLL)
        set(TEXTCONVERT_RC_FILE ${target}.dll)
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${TEXTCONVERT_WINDOWS_TEMPLATES}/version.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
    target_sources(${target} PRIVATE ${rc})
endfunction()

textconvert_windows_resources(textconvert "TextConvert: PETSCII and ASCII text converter")
textconvert_windows_resources(textconvert-window "TextConvert's windows")
textconvert_windows_resources(textconvert-picture "TextConvert's screen pictures")
