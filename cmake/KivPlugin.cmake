# kiv_add_vst_plugin(TARGET SOURCES ... [DEPS ...]): a VST 2.x plug-in, a
# loadable module without the "lib" prefix that exports only the entry
# (VSTPluginMain and its alias main, both with C linkage). Everything else,
# the static libraries linked in included, stays hidden.

include_guard(GLOBAL)

# Functions run in their caller's scope, so the path is a cache entry.
set(KIV_PLUGIN_EXPORTS_MAP ${CMAKE_BINARY_DIR}/kiv_plugin_exports.map CACHE INTERNAL "")
file(WRITE ${KIV_PLUGIN_EXPORTS_MAP}
  "{\n  global:\n    VSTPluginMain;\n    main;\n  local:\n    *;\n};\n")
# On Windows a module definition names the exports; main is the entry under
# its second name.
set(KIV_PLUGIN_EXPORTS_DEF ${CMAKE_BINARY_DIR}/kiv_plugin_exports.def CACHE INTERNAL "")
file(WRITE ${KIV_PLUGIN_EXPORTS_DEF} "EXPORTS\n  VSTPluginMain\n  main=VSTPluginMain\n")

function(kiv_add_vst_plugin target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "kiv_add_vst_plugin(${target}): SOURCES missing")
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${KIV_PLUGIN_EXPORTS_MAP})
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # -Bsymbolic: the plug-in binds to its own code even when the host or
    # another plug-in defines symbols of the same names.
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${KIV_PLUGIN_EXPORTS_MAP} -Wl,-Bsymbolic -Wl,--no-undefined)
  elseif(WIN32)
    # SorvelLite.dll: the name hosts show; only the two entries exported.
    target_sources(${target} PRIVATE ${KIV_PLUGIN_EXPORTS_DEF})
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
