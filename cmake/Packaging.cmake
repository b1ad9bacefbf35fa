# The Debian package (scripts/package): everything the install rules install, with the
# Depends line computed by dpkg-shlibdeps from the installed programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dxr-reader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The DXR Reader developers <dxr-reader@daubrix.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the pictures of a Daubrix-PRO Palm backup")
set(CPACK_PACKAGE_DESCRIPTION
"DXR Reader is for owners of a Palm handheld who drew with the Daubrix-PRO
painting application and want their drawings back, exactly as drawn, on the
desktop. It opens the picture database that HotSync keeps in the Backup folder
of the Palm user folder (DaubrixProImagesHR.PDB), shows one picture at full
size and nine as thumbnails, steps and scrolls through them, shows a picture
enlarged in a window of its own, and saves one picture or all of them as BMP
or PNG files. The database is only read.
.
The package also brings dxr-export, a command that writes every picture of
such a database as a PNG or BMP file, with no display needed.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not seen by dpkg-shlibdeps: Qt's window-system plugins, loaded at run time, and the
# font the window's texts are measured in.
# hicolor-icon-theme holds the index.theme without which the installed icons are not
# found. On a Wayland session Qt needs its Wayland plugin, or falls back to XWayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
