# Where the programs go when installed, and the Debian package (CPack, DEB) on Linux.
# Included from the top CMakeLists.txt before the targets; the package is set up once
# they all exist (deferred to the end of the top directory).
#
# The wizard treats the directory of its own executable (symbolic links resolved) as its
# program directory: it loads libqlnsys.so and libvxstat.so from there and reads
# VARNOX.INI there (on Windows, everything in one folder). The installed Linux layout
# keeps that directory whole and private, and puts what users and administrators touch
# where they look for it:
#
#   /usr/libexec/vxsyswiz/  the program directory: vxsyswiz (installed by src/gtkmain),
#                           vxsyswiz-cli, libqlnsys.so, libvxstat.so,
#                           VARNOX.INI -> /etc/varnox/VARNOX.INI,
#                           QLNSYS.INI -> /etc/varnox/QLNSYS.INI
#   /usr/bin/               vxsyswiz, vxsyswiz-cli (links to the programs above),
#                           varnox-basesim, varnox-scramble
#   /etc/varnox/            VARNOX.INI (service account, provider profiles): made by the
#                           maintainer scripts from /usr/share/varnox-wizard/VARNOX.INI,
#                           QLNSYS.INI (the base's address): a conffile
#   /usr/share/...          desktop entry, AppStream metainfo, icons, manual pages, documents,
#                           the Ansible collection (ansible/collections/ansible_collections/varnox/base)
#
# On Windows the install tree is the flat folder of the ZIP and the MSI.
include(GNUInstallDirs)

if(WIN32)
  set(VARNOX_INSTALL_PROGRAM_DIR .)
  set(VARNOX_INSTALL_LIBRARY_DIR .)
else()
  # The desktop program's own rule (src/gtkmain) names the same directory.
  set(VARNOX_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vxsyswiz)
  set(VARNOX_INSTALL_LIBRARY_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vxsyswiz)
  set(VARNOX_INSTALL_CONFIG_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/varnox)
endif()
# The desktop program's target (its folder installs it); the package adds its desktop
# entry, icons and manual page.
set(VARNOX_DESKTOP_PROGRAM vxsyswiz CACHE STRING "Target of the desktop wizard (Linux)")
set(VARNOX_PACKAGE_NAME varnox-wizard)
set(VARNOX_PACKAGE_RELEASE 1)
set(VARNOX_PACKAGE_VENDOR "VARNOX")
set(VARNOX_PACKAGE_CONTACT "VARNOX <support@varnox.example>")
set(VARNOX_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VARNOX_PACKAGING_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)

# varnox_install_program(target): installs one of the wizard's programs into the program
# directory, beside the libraries; on Linux with a link of the same name in /usr/bin
# (the program resolves it to find its directory).
function(varnox_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${VARNOX_INSTALL_PROGRAM_DIR} COMPONENT wizard)
  if(WIN32)
    return()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(link ${VARNOX_PACKAGING_BUILD_DIR}/bin/${name})
  file(MAKE_DIRECTORY ${VARNOX_PACKAGING_BUILD_DIR}/bin)
  file(RELATIVE_PATH target_path ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${VARNOX_INSTALL_PROGRAM_DIR}/${name})
  file(CREATE_LINK ${target_path} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT wizard)
  varnox_install_manual_page(${name})
endfunction()

# varnox_install_tool(target): a program that needs neither the libraries nor the
# program directory (the simulator, the scramble tool): straight into /usr/bin. On
# Windows only the scramble tool ships, beside the wizard.
function(varnox_install_tool target)
  if(WIN32)
    if(target STREQUAL "varnox-scramble")
      install(TARGETS ${target} RUNTIME DESTINATION ${VARNOX_INSTALL_PROGRAM_DIR} COMPONENT wizard)
    endif()
    return()
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT wizard)
  varnox_install_manual_page(${target})
endfunction()

# varnox_install_library(target): one of the two run-time libraries, into the program
# directory (they are loaded from there by file name; nothing links them).
function(varnox_install_library target)
  if(WIN32)
    install(TARGETS ${target} RUNTIME DESTINATION ${VARNOX_INSTALL_LIBRARY_DIR} COMPONENT wizard)
  else()
    # Loaded with dlopen, never run: no execute bit.
    install(TARGETS ${target} LIBRARY DESTINATION ${VARNOX_INSTALL_LIBRARY_DIR} COMPONENT wizard
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endfunction()

# varnox_version_resource(target FILE name DESCRIPTION text): on Windows, the version
# information of the program or DLL (company, description, file and product version: the
# project's version), in Japanese as the wizard's own texts are.
if(WIN32)
  enable_language(RC)
endif()
function(varnox_version_resource target)
  cmake_parse_arguments(ARG "" "FILE;DESCRIPTION" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  set(VARNOX_RC_FILE ${ARG_FILE})
  set(VARNOX_RC_DESCRIPTION ${ARG_DESCRIPTION})
  get_filename_component(VARNOX_RC_INTERNAL ${ARG_FILE} NAME_WE)
  set(VARNOX_RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  string(REPLACE "." "," VARNOX_RC_VERSION_COMMAS ${VARNOX_RC_VERSION})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(VARNOX_RC_TYPE VFT_APP)
  else()
    set(VARNOX_RC_TYPE VFT_DLL)
  endif()
  set(rc ${VARNOX_PACKAGING_BUILD_DIR}/version/${target}.rc)
  configure_file(${VARNOX_PACKAGING_DIR}/windows/Version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# The manual page packaging/man/NAME.1, compressed as Debian wants it.
function(varnox_install_manual_page name)
  set(page ${VARNOX_PACKAGING_DIR}/man/${name}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${name} has no manual page: write packaging/man/${name}.1")
  endif()
  set(out ${VARNOX_PACKAGING_BUILD_DIR}/man/${name}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNOX_PACKAGING_BUILD_DIR}/man
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" gzip ${page} ${out}
    DEPENDS ${page} VERBATIM)
  add_custom_target(varnox_man_${name} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT wizard)
endfunction()

# ---- Set up once every target exists ---------------------------------------------------
function(varnox_finish_packaging)
  if(WIN32)
    return()
  endif()
  # The desktop program (its folder's rule installs it and its link): its desktop entry,
  # icons and manual page.
  set(desktop OFF)
  if(TARGET ${VARNOX_DESKTOP_PROGRAM})
    set(desktop ON)
    install(FILES ${VARNOX_PACKAGING_DIR}/linux/vxsyswiz.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT wizard)
    # What software centres list (the desktop entry is its launchable).
    install(FILES ${VARNOX_PACKAGING_DIR}/linux/example.varnox.vxsyswiz.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT wizard)
    foreach(size 16 32 48)
      install(FILES ${VARNOX_PACKAGING_BUILD_DIR}/icons/${size}/vxsyswiz.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT wizard)
    endforeach()
    # The larger sizes, each drawn at its size (resources/art/draw.py --png).
    foreach(size 24 64 128 256)
      install(FILES ${VARNOX_PACKAGING_DIR}/linux/icons/vxsyswiz-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vxsyswiz.png
              COMPONENT wizard)
    endforeach()
    varnox_install_manual_page(${VARNOX_DESKTOP_PROGRAM})
  endif()

  # Build-time files: icons from the program's icon, the compressed changelog, the
  # configuration files.
  set(out ${VARNOX_PACKAGING_BUILD_DIR})
  set(generated)
  if(desktop)
    find_program(VARNOX_CONVERT NAMES convert-im6.q16 convert REQUIRED)
    set(ico ${CMAKE_SOURCE_DIR}/resources/art/MAINICON.ico)
    # The program icon holds 32, 16 and 48 pixel pictures, in that order.
    set(frame_16 1)
    set(frame_32 0)
    set(frame_48 2)
    foreach(size 16 32 48)
      set(png ${out}/icons/${size}/vxsyswiz.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}
        # No time stamps in the file: the same icon gives the same bytes.
        COMMAND ${VARNOX_CONVERT} "${ico}[${frame_${size}}]" -strip
                -define png:exclude-chunks=date,time PNG32:${png}
        DEPENDS ${ico} VERBATIM)
      list(APPEND generated ${png})
    endforeach()
  endif()

  set(VARNOX_PACKAGE_VERSION ${PROJECT_VERSION}-${VARNOX_PACKAGE_RELEASE})
  configure_file(${VARNOX_PACKAGING_DIR}/debian/changelog.in ${out}/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${out}/changelog.Debian.gz
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" gzip ${out}/changelog.Debian ${out}/changelog.Debian.gz
    DEPENDS ${out}/changelog.Debian VERBATIM)
  list(APPEND generated ${out}/changelog.Debian.gz)
  # Documents over 4 kB go compressed into /usr/share/doc.
  add_custom_command(OUTPUT ${out}/runner-events.md.gz
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" gzip ${CMAKE_SOURCE_DIR}/docs/runner-events.md ${out}/runner-events.md.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/runner-events.md VERBATIM)
  list(APPEND generated ${out}/runner-events.md.gz)
  add_custom_target(varnox_package_files ALL DEPENDS ${generated})

  # The sample VARNOX.INI of the Windows packages, its header told where it lives here.
  file(READ ${VARNOX_PACKAGING_DIR}/VARNOX.INI ini)
  set(windows_header "; VARNOX.INI - settings of the VARNOX base set-up wizard (VxSysWiz.exe).\n; Kept beside VxSysWiz.exe; read in the Japanese code page (Shift-JIS).\n")
  string(FIND "${ini}" "${windows_header}" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "packaging/VARNOX.INI: its first two lines changed; update cmake/Packaging.cmake")
  endif()
  string(LENGTH "${windows_header}" skip)
  string(SUBSTRING "${ini}" ${skip} -1 ini)
  file(WRITE ${out}/VARNOX.INI
    "; VARNOX.INI - settings of the VARNOX base set-up wizard (vxsyswiz, vxsyswiz-cli).\n"
    "; The wizard reads it as ${CMAKE_INSTALL_PREFIX}/${VARNOX_INSTALL_PROGRAM_DIR}/VARNOX.INI, a link to this file;\n"
    "; read in the Japanese code page (Shift-JIS).\n${ini}")

  set(config ${VARNOX_INSTALL_CONFIG_DIR})
  # VARNOX.INI is the installation's own file: the package's maintainer scripts make it
  # from this sample and write the service account into it (packaging/debian/postinst).
  # A plain install onto this machine (no staging DESTDIR, as a package build has) puts
  # the sample in its place when there is none yet.
  install(FILES ${out}/VARNOX.INI DESTINATION ${CMAKE_INSTALL_DATADIR}/${VARNOX_PACKAGE_NAME} COMPONENT wizard)
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND NOT EXISTS \"${config}/VARNOX.INI\")
      file(INSTALL \"${out}/VARNOX.INI\" DESTINATION \"${config}\")
    endif()" COMPONENT wizard)
  install(FILES ${VARNOX_PACKAGING_DIR}/linux/QLNSYS.INI DESTINATION ${config} COMPONENT wizard)
  # The program directory names them by links.
  file(MAKE_DIRECTORY ${out}/links)
  foreach(name VARNOX.INI QLNSYS.INI)
    file(CREATE_LINK ${config}/${name} ${out}/links/${name} SYMBOLIC)
    install(FILES ${out}/links/${name} DESTINATION ${VARNOX_INSTALL_PROGRAM_DIR} COMPONENT wizard)
  endforeach()

  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${VARNOX_PACKAGE_NAME})
  install(FILES ${VARNOX_PACKAGING_DIR}/debian/copyright ${out}/changelog.Debian.gz DESTINATION ${doc} COMPONENT wizard)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/answers-example.ini DESTINATION ${doc}/examples COMPONENT wizard)
  # The man page points scripts here for the fields of --json's events.
  install(FILES ${out}/runner-events.md.gz DESTINATION ${doc} COMPONENT wizard)

  # The Ansible collection varnox.base, where Debian's ansible-core looks for collections
  # of the system (no ANSIBLE_COLLECTIONS_PATH needed). Its modules run vxsyswiz-cli on the
  # managed host; they are read by Ansible, never run by themselves (no execute bit). Its
  # licence and read-me stay out: the package's copyright file and docs/ansible.md (in
  # the read-me) say the same, and Debian keeps documents in /usr/share/doc.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/ansible/ansible_collections/varnox/base
          DESTINATION ${CMAKE_INSTALL_DATADIR}/ansible/collections/ansible_collections/varnox COMPONENT wizard
          PATTERN __pycache__ EXCLUDE PATTERN *.pyc EXCLUDE PATTERN LICENSE EXCLUDE PATTERN README.md EXCLUDE)

  # ---- CPack -----------------------------------------------------------------------------
  # The paths above are fixed when the build is configured; a Debian package needs them
  # under /usr and /etc (the linux presets install there).
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(STATUS "No Debian package: the install prefix is ${CMAKE_INSTALL_PREFIX}, not /usr")
    return()
  endif()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME ${VARNOX_PACKAGE_NAME})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR ${VARNOX_PACKAGE_VENDOR})
  set(CPACK_PACKAGE_CONTACT ${VARNOX_PACKAGE_CONTACT})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-up wizard for the VARNOX base station")
  file(READ ${VARNOX_PACKAGING_DIR}/debian/description CPACK_PACKAGE_DESCRIPTION)
  if(desktop)
    string(APPEND CPACK_PACKAGE_DESCRIPTION "\nThe desktop wizard (vxsyswiz) leads the user through the pages in a window.\n")
  endif()
  set(CPACK_OUTPUT_FILE_PREFIX packages)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # The configuration files are installed to /etc, outside the prefix.
  set(CPACK_SET_DESTDIR ON)
  # Stripped as Debian's own tools strip: packaging/debian/strip.cmake.
  set(CPACK_PRE_BUILD_SCRIPTS ${VARNOX_PACKAGING_DIR}/debian/strip.cmake)
  set(CPACK_VARNOX_STRIP ${CMAKE_STRIP})
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${VARNOX_PACKAGE_RELEASE})
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # What dpkg-shlibdeps cannot see: the maintainer scripts ask their questions through
  # debconf; the desktop program draws with the IPA fonts.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "debconf (>= 0.5) | debconf-2.0")
  # The Ansible collection is used from a control node that has Ansible.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ansible-core")
  if(desktop)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fonts-ipafont-gothic")
  endif()
  # Control files: the conffiles, the maintainer scripts (executable) and the debconf
  # questions with their translations merged in (po2debconf, from po-debconf).
  set(control ${out}/control)
  configure_file(${VARNOX_PACKAGING_DIR}/debian/conffiles.in ${control}/conffiles @ONLY)
  foreach(script config postinst postrm)
    # Copied when the build is configured: a changed script configures it again.
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${VARNOX_PACKAGING_DIR}/debian/${script})
    file(COPY ${VARNOX_PACKAGING_DIR}/debian/${script} DESTINATION ${control}
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  file(GLOB translations ${VARNOX_PACKAGING_DIR}/debian/po/*.po)
  find_program(VARNOX_PO2DEBCONF po2debconf)
  if(VARNOX_PO2DEBCONF)
    add_custom_command(OUTPUT ${control}/templates
      COMMAND ${VARNOX_PO2DEBCONF} -e utf8 --podir ${VARNOX_PACKAGING_DIR}/debian/po
              -o ${control}/templates ${VARNOX_PACKAGING_DIR}/debian/templates
      DEPENDS ${VARNOX_PACKAGING_DIR}/debian/templates ${translations} VERBATIM)
  else()
    # Builds without po-debconf still pack, with the questions in English only
    # (tests/packages/deb.sh fails on such a package).
    message(STATUS "po2debconf not found (po-debconf): the package's questions stay untranslated")
    add_custom_command(OUTPUT ${control}/templates
      COMMAND sed "s/^_Description:/Description:/" ${VARNOX_PACKAGING_DIR}/debian/templates > ${control}/templates
      DEPENDS ${VARNOX_PACKAGING_DIR}/debian/templates)
  endif()
  add_custom_target(varnox_debconf_templates ALL DEPENDS ${control}/templates)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
      ${control}/conffiles ${control}/templates ${control}/config ${control}/postinst ${control}/postrm)
  # The files keep the permissions given above.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION OFF)
  # Every install rule of the build goes into the one package.
  include(CPack)
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL varnox_finish_packaging)
