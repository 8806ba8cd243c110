# What a test or fuzz target links, read from its includes: textconvert_includes(file out) gives
# the layers (as textconvert_<folder>), the Qt modules beyond Core and the helpers of the
# caller's folder that `file` includes, with those its helpers include. A helper's name is no
# target: callers link the items that are targets.
get_target_property(TEXTCONVERT_QT_INCLUDE_ROOT Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
list(FILTER TEXTCONVERT_QT_INCLUDE_ROOT INCLUDE REGEX "/QtCore$")
get_filename_component(TEXTCONVERT_QT_INCLUDE_ROOT "${TEXTCONVERT_QT_INCLUDE_ROOT}" DIRECTORY)

function(textconvert_includes file out)
    file(STRINGS ${file} lines REGEX "^#include [\"<]")
    set(found "")
    foreach(line ${lines})
        if(line MATCHES "^#include <(Q[A-Za-z]+)>")
            # A Qt class: the module whose headers hold it.
            foreach(module Widgets Gui)
                if(EXISTS ${TEXTCONVERT_QT_INCLUDE_ROOT}/Qt${module}/${CMAKE_MATCH_1})
                    list(APPEND found Qt6::${module})
                    break()
                endif()
            endforeach()
        elseif(line MATCHES "^#include \"([a-z]+)/")
            list(APPEND found textconvert_${CMAKE_MATCH_1})
        elseif(line MATCHES "^#include \"([A-Za-z]+\\.h)\"" AND
               EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${CMAKE_MATCH_1})
            set(helper ${CMAKE_MATCH_1})
            list(APPEND found ${helper})
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                         ${CMAKE_CURRENT_SOURCE_DIR}/${helper})
            textconvert_includes(${CMAKE_CURRENT_SOURCE_DIR}/${helper} of_helper)
            list(APPEND found ${of_helper})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()
