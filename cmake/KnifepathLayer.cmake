# knifepath_layer(target dir): one static library from every .cpp below dir;
# an interface library while the folder holds no sources yet.
function(knifepath_layer target dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(_sources)
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${KNIFEPATH_WARNINGS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
  endif()
endfunction()

# Links a layer to the one below it whatever kind of library either is.
function(knifepath_link target dependency)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${dependency})
  else()
    target_link_libraries(${target} PUBLIC ${dependency})
  endif()
endfunction()

# knifepath_engine(target dir): an object library kp_<module> for every folder
# below dir that holds sources, all gathered into the static library target.
# Third-party libraries of the engine modules; their headers stay inside .cpp files.
set(KNIFEPATH_ENGINE_PRIVATE_DEPS SQLite::SQLite3 spdlog::spdlog nlohmann_json::nlohmann_json
  ${BULLET_LIBRARIES} SDL2::SDL2 ${STB_LIBRARY} OpenGL::OpenGL OpenGL::EGL)
function(knifepath_engine target dir)
  file(GLOB _modules LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${dir}/*)
  set(_objects)
  foreach(_module_dir IN LISTS _modules)
    if(IS_DIRECTORY ${_module_dir})
      get_filename_component(_module ${_module_dir} NAME)
      file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${_module_dir}/*.cpp)
      if(_sources)
        add_library(kp_${_module} OBJECT ${_sources})
        target_include_directories(kp_${_module} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_compile_options(kp_${_module} PRIVATE ${KNIFEPATH_WARNINGS})
        target_link_libraries(kp_${_module} PRIVATE ${KNIFEPATH_ENGINE_PRIVATE_DEPS})
        target_include_directories(kp_${_module} SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS} ${STB_INCLUDE_DIR})
        list(APPEND _objects $<TARGET_OBJECTS:kp_${_module}>)
      endif()
    endif()
  endforeach()
  add_library(${target} STATIC ${_objects} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()
