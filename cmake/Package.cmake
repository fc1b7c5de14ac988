# The Debian package of a seat: `cpack -G DEB` in the build folder
# (./setup.sh package). Everything a seat needs comes from Debian's own
# packages, declared here; removing the package leaves the users'
# databases and settings (in their home folders) in place.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tramel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tramel <suporte@tramel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gerenciador de Produção Têxtil")
set(CPACK_PACKAGE_DESCRIPTION
    "Production manager for a textile business: yarn, knitting and dyeing notes,\n balances, price tables, payables, reports, stock and NF-e.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), \
libqt6printsupport6 (>= 6.4), libqt6charts6 (>= 6.4), libqt6sql6 (>= 6.4), libqt6sql6-ibase (>= 6.4), qt6-qpa-plugins, \
qt6-translations-l10n, libfbclient2 (>= 3.0), firebird3.0-server-core, firebird3.0-utils, \
fonts-liberation2, libxml2, libxmlsec1, libxmlsec1-openssl, libssl3, libzint2.11, \
libc6, libstdc++6")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
include(CPack)
