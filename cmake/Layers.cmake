# The libraries of the layers under src. A layer's library holds the .cpp files of its folder,
# found again whenever one is added or removed, and sees only its own folder and those it links:
# each folder is reached through an include root of its own in the build tree, so that an
# include of a folder the layer does not link is not found at all.

set(TEXTCONVERT_LAYER_ROOTS ${CMAKE_CURRENT_BINARY_DIR}/layers)
set(TEXTCONVERT_LAYERS "")
set(TEXTCONVERT_LAYER_FOLDERS "")
# The folders of src, read again when one appears, so that a layer made later is picked up.
file(GLOB TEXTCONVERT_SRC_ENTRIES LIST_DIRECTORIES true CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/*)

# The Qt headers most files include, compiled once for each level of Qt a layer uses.
set(TEXTCONVERT_PCH_Core <QByteArray> <QByteArrayView> <QDir> <QFile> <QFileInfo> <QHash>
    <QList> <QString> <QStringList>)
set(TEXTCONVERT_PCH_Gui ${TEXTCONVERT_PCH_Core} <QColor> <QFont> <QImage> <QPainter>)
set(TEXTCONVERT_PCH_Widgets ${TEXTCONVERT_PCH_Gui} <QApplication> <QCheckBox>
    <QComboBox> <QLabel> <QPlainTextEdit> <QPushButton> <QRadioButton> <QWidget>)

# textconvert_layer(name [NO_PCH] [BELOW layer...] [QT library...]): the library
# textconvert_<name> of src/<name>, linking the layers it includes (those present) and the
# libraries after QT, the first of which is the Qt module it is built against; NO_PCH compiles
# its files without precompiled headers. Nothing when the folder does not exist.
function(textconvert_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "NO_PCH" "" "BELOW;QT")
    set(folder ${CMAKE_CURRENT_SOURCE_DIR}/src/${name})
    set(folders ${TEXTCONVERT_LAYER_FOLDERS} ${folder})
    set(TEXTCONVERT_LAYER_FOLDERS ${folders} PARENT_SCOPE)
    if(NOT IS_DIRECTORY ${folder})
        return()
    endif()
    set(target textconvert_${name})
    set(root ${TEXTCONVERT_LAYER_ROOTS}/${name})
    file(MAKE_DIRECTORY ${root})
    if(CMAKE_HOST_WIN32)
        # No symbolic links to count on: every layer sees the whole of src.
        set(root ${CMAKE_CURRENT_SOURCE_DIR}/src)
    elseif(NOT IS_SYMLINK ${root}/${name})
        file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
    set(below "")
    foreach(layer ${layer_BELOW})
        if(TARGET textconvert_${layer})
            list(APPEND below textconvert_${layer})
        endif()
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_include_directories(${target} PUBLIC ${root})
        target_link_libraries(${target} PUBLIC ${below} ${layer_QT})
        target_compile_options(${target} PRIVATE ${TEXTCONVERT_WARNINGS})
        # Only a folder that declares QObjects is run through moc (looked for again on every
        # configure).
        set(declares_objects OFF)
        foreach(file ${sources} ${headers})
            file(STRINGS ${file} objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            if(objects)
                set(declares_objects ON)
                break()
            endif()
        endforeach()
        set_target_properties(${target} PROPERTIES AUTOMOC ${declares_objects})
        # The first layer built against a Qt module compiles its headers; the others reuse them.
        list(GET layer_QT 0 qt)
        string(REPLACE "Qt6::" "" qt ${qt})
        if(TEXTCONVERT_PCH AND NOT layer_NO_PCH)
            get_property(pch_owner GLOBAL PROPERTY TEXTCONVERT_PCH_OWNER_${qt})
            if(pch_owner)
                target_precompile_headers(${target} REUSE_FROM ${pch_owner})
            else()
                target_precompile_headers(${target} PRIVATE ${TEXTCONVERT_PCH_${qt}})
                set_property(GLOBAL PROPERTY TEXTCONVERT_PCH_OWNER_${qt} ${target})
            endif()
        endif()
    else()
        add_library(${target} INTERFACE ${headers})
        target_include_directories(${target} INTERFACE ${root})
        target_link_libraries(${target} INTERFACE ${below} ${layer_QT})
    endif()
    set(layers ${TEXTCONVERT_LAYERS} ${target})
    set(TEXTCONVERT_LAYERS ${layers} PARENT_SCOPE)
endfunction()

# Every folder of src is a layer: one that is not would be built by nothing.
function(textconvert_check_layers)
    foreach(entry ${TEXTCONVERT_SRC_ENTRIES})
        if(IS_DIRECTORY ${entry} AND NOT entry IN_LIST TEXTCONVERT_LAYER_FOLDERS)
            message(FATAL_ERROR "${entry} is a folder of src but no layer: add it to the layers "
                                "in ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt")
        endif()
    endforeach()
endfunction()
