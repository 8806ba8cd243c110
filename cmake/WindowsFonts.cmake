# The faces the Windows program carries in its fonts folder, copied from Debian's font packages
# into fonts/ beside the program in the build tree, as the zip holds them: the C-64 face and
# Unifont, which Windows lacks, and the stand-ins for the windows' own faces where a machine lacks
# those (src/platform/FontStandIns.cpp). Each is looked for under the roots named by
# TEXTCONVERT_WINDOWS_FACE_ROOTS (packages unpacked there, as scripts/windows.sh does with those
# the machine need not have installed), then under / itself. fonts/packages.txt names each file's
# package and its copyright file, which goes into the zip's licences.
if(NOT WIN32)
    return()
endif()

# Liberation 2, not 1.07: under Windows' default font engine (GDI) Liberation Sans 1.07 draws no
# I, ! or ¡ at 11 pixels, the size of the windows' 8.25-point captions.
set(TEXTCONVERT_WINDOWS_FACES
    fonts-sixtyfour truetype/sixtyfour/C-64-Regular.ttf
    fonts-unifont opentype/unifont/unifont.otf
    fonts-liberation2 truetype/liberation2/LiberationSans-Regular.ttf
    fonts-liberation2 truetype/liberation2/LiberationSans-Bold.ttf
    fonts-liberation2 truetype/liberation2/LiberationMono-Regular.ttf
    fonts-dejavu-core truetype/dejavu/DejaVuSans-Bold.ttf)

set(faces_folder ${CMAKE_BINARY_DIR}/fonts)
file(REMOVE_RECURSE ${faces_folder})
set(packages "")
while(TEXTCONVERT_WINDOWS_FACES)
    list(POP_FRONT TEXTCONVERT_WINDOWS_FACES package face)
    set(found "")
    foreach(root ${TEXTCONVERT_WINDOWS_FACE_ROOTS} /)
        if(EXISTS ${root}/usr/share/fonts/${face})
            set(found ${root})
            break()
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "usr/share/fonts/${face} is in no face root nor in /: the Windows "
                            "program carries it (Debian: ${package})")
    endif()
    get_filename_component(name ${face} NAME)
    configure_file(${found}/usr/share/fonts/${face} ${faces_folder}/${name} COPYONLY)
    string(APPEND packages "${name} ${package} ${found}/usr/share/doc/${package}/copyright\n")
endwhile()
file(WRITE ${faces_folder}/packages.txt "${packages}")
