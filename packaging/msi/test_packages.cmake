# The packages that the msiexec tests install besides the release's: another
# build of the same version (its README.txt changed), which replaces the
# release's, and the next version (4.6.1 from the same tree), which goes
# beside it; and one that fails at the end of its
# installation. All from the release's staged tree and custom action.
#   cmake -DBUILD_DIR=build -DNAME=Vek-4.6.0-win64 -DOUT=dir -P test_packages.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../script_functions.cmake")
include("${BUILD_DIR}/packaging/release_settings.cmake")
include("${BUILD_DIR}/packaging/msi/msi_settings.cmake")
set(stage "${WORK_DIR}/tree/${NAME}")
set(actions "${WORK_DIR}/msi-programs/msi/VekMsiActions.dll")

# Builds OUT/<name>.msi of VERSION (registry label LABEL) from the tree TREE.
function(package name tree version label)
  set(options ${ARGN})
  run("${PYTHON}" "${PACKAGING_DIR}/msi/make_msi.py" --stage "${tree}" --out "${OUT}/${name}.msi"
      --work "${OUT}/${name}" --version "${version}" --label "${label}"
      --publisher "${PUBLISHER}" --url "${PROJECT_URL}" --epoch "${EPOCH}" --actions "${actions}"
      --icon "${PACKAGING_DIR}/../resources/Vek.ico" --wixl "${WIXL}" --msibuild "${MSIBUILD}" --faketime "${FAKETIME}" ${options})
endfunction()

file(REMOVE_RECURSE "${OUT}")
set(rebuilt "${OUT}/rebuilt-tree")
file(COPY "${stage}/" DESTINATION "${rebuilt}")
file(APPEND "${rebuilt}/README.txt" "Rebuilt.\n")
package(rebuild "${rebuilt}" "${VERSION}" "${MSI_REGISTRY_LABEL}" --product "${PRODUCT}")

string(REGEX REPLACE "[0-9]+$" "" stem "${VERSION}")
string(REGEX MATCH "[0-9]+$" last "${VERSION}")
math(EXPR last "${last} + 1")
string(REPLACE "${VERSION}" "${stem}${last}" next_label "${MSI_REGISTRY_LABEL}")
string(REPLACE "${VERSION}" "${stem}${last}" next_product "${PRODUCT}")
package(next "${stage}" "${stem}${last}" "${next_label}" --product "${next_product}")

# A build of this version whose installation fails at its very end.
package(failing "${rebuilt}" "${VERSION}" "${MSI_REGISTRY_LABEL}" --product "${PRODUCT}" --failing)
