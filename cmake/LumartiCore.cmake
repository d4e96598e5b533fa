# lumarti_core is one archive of every subsystem folder except app/ and the
# plug-ins, so that subsystems may call each other freely. A folder joins it
# by existing with a CMakeLists.txt that adds its sources to lumarti_core.
set(LUMARTI_CORE_FOLDERS
    raster script brush media layers shell palettes fileio materials color
    shapes text effects mosaic plugins/host brushlab netcollab)

set(_lumarti_core_present "")
foreach(folder IN LISTS LUMARTI_CORE_FOLDERS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
        list(APPEND _lumarti_core_present ${folder})
    endif()
endforeach()

if(_lumarti_core_present)
    add_library(lumarti_core STATIC)
    target_include_directories(lumarti_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(lumarti_core PUBLIC lumarti_toolkit)
    lumarti_warnings(lumarti_core)
    foreach(folder IN LISTS _lumarti_core_present)
        add_subdirectory(${folder})
    endforeach()
else()
    # No subsystem above the toolkit has sources yet.
    add_library(lumarti_core INTERFACE)
    target_link_libraries(lumarti_core INTERFACE lumarti_toolkit)
endif()
