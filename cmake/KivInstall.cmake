# What "cmake --install" puts where, relative to the prefix: the plug-ins in
# KIV_VST_DIR (lib/vst: /usr/local/lib/vst, /usr/lib/vst, where Linux VST 2
# hosts look) with the licences of what they carry beside them, the LV2
# bundle in KIV_LV2_DIR (lib/lv2, where LV2 hosts look), the CLAP library in
# KIV_CLAP_DIR (lib/clap), the tools in
# bin, their man pages, and the project's licence and notices in the doc
# folder. scripts/install.sh and scripts/package.sh install through these
# rules into a staging folder and never change the cache.
set(CMAKE_INSTALL_DOCDIR share/doc/sorvel-lite CACHE PATH "Documentation folder, relative to the prefix")
include(GNUInstallDirs)

set(KIV_VST_DIR lib/vst CACHE STRING "Install folder of the plug-ins, relative to the prefix")
set(kiv_notices ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES)

if(TARGET sorvel_lite)
  install(TARGETS sorvel_lite sorvel_lite_stereo LIBRARY DESTINATION ${KIV_VST_DIR} RUNTIME DESTINATION ${KIV_VST_DIR})
  # The font faces compiled into the plug-ins travel with their licences.
  install(FILES ${KIV_FONT_LICENSES} ${kiv_notices} DESTINATION ${KIV_VST_DIR}/sorvel-lite-font-licences)
endif()

set(KIV_LV2_DIR lib/lv2 CACHE STRING "Install folder of the LV2 bundle, relative to the prefix")
if(TARGET sorvel_lite_lv2)
  install(TARGETS sorvel_lite_lv2 sorvel_lite_lv2_ui LIBRARY DESTINATION ${KIV_LV2_DIR}/sorvel-lite.lv2)
  install(FILES ${KIV_LV2_TURTLE} DESTINATION ${KIV_LV2_DIR}/sorvel-lite.lv2)
endif()

set(KIV_CLAP_DIR lib/clap CACHE STRING "Install folder of the CLAP library, relative to the prefix")
if(TARGET sorvel_lite_clap)
  install(TARGETS sorvel_lite_clap LIBRARY DESTINATION ${KIV_CLAP_DIR} RUNTIME DESTINATION ${KIV_CLAP_DIR})
  # Its editor carries the same font faces.
  install(FILES ${KIV_FONT_LICENSES} ${kiv_notices} DESTINATION ${KIV_CLAP_DIR}/sorvel-lite-font-licences)
endif()

foreach(tool kiv-host kiv-image)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(NOT WIN32)
      install(FILES ${CMAKE_SOURCE_DIR}/docs/man/${tool}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endif()
endforeach()

install(FILES ${kiv_notices} DESTINATION ${CMAKE_INSTALL_DOCDIR})
