# The Windows Installer package of the release, Vek-<version>-win64.msi:
# include()d by release.cmake once the tree is staged (and signed), with its
# variables: NAME, VERSION, PRODUCT, PUBLISHER, PROJECT_URL, EPOCH, PYTHON,
# BUILD_DIR, WORK_DIR, RELEASE_DIR, PACKAGING_DIR, stage, mode, signatures and
# the list published, to which it adds the package. packaging/msi/make_msi.py
# builds it from the staged tree; its custom action (VekMsiActions.dll) is
# staged, signed and dated like the installer's own programs. A signed release
# signs the package too, its detached signature beside the others'.
include("${BUILD_DIR}/packaging/msi/msi_settings.cmake")
foreach(tool WIXL MSIBUILD FAKETIME)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: install Debian's wixl, msitools and faketime "
                        "(scripts/setup-debian.sh)")
  endif()
endforeach()

set(msi_stage "${WORK_DIR}/msi-programs")
file(MAKE_DIRECTORY "${msi_stage}/msi")
file(COPY_FILE "${MSI_ACTIONS}" "${msi_stage}/msi/VekMsiActions.dll")
if(mode)
  sign_tree(${mode} "${msi_stage}" "${signatures}/${NAME}")
endif()
date_tree("${msi_stage}")

set(msi "${RELEASE_DIR}/${NAME}.msi")
run("${PYTHON}" "${PACKAGING_DIR}/msi/make_msi.py" --stage "${stage}/${NAME}" --out "${msi}"
    --work "${WORK_DIR}/msi" --version "${VERSION}" --label "${MSI_REGISTRY_LABEL}"
    --product "${PRODUCT}"
    --publisher "${PUBLISHER}" --url "${PROJECT_URL}" --epoch "${EPOCH}"
    --actions "${msi_stage}/msi/VekMsiActions.dll" --icon "${PACKAGING_DIR}/../resources/Vek.ico" --wixl "${WIXL}" --msibuild "${MSIBUILD}"
    --faketime "${FAKETIME}")
if(mode)
  run("${CMAKE_COMMAND}" -DMODE=${mode} "-DFILE=${msi}"
      "-DSIGNATURE=${signatures}/${NAME}/${NAME}.msi.sig" "-DDESCRIPTION=${PRODUCT}"
      "-DURL=${PROJECT_URL}" -P "${PACKAGING_DIR}/sign_file.cmake")
endif()
list(APPEND published "${NAME}.msi")
# The manifests' entry for it: its product and upgrade codes, from make_msi.py.
file(STRINGS "${WORK_DIR}/msi/codes.txt" msi_codes)
list(GET msi_codes 0 msi_product_code)
list(GET msi_codes 1 msi_upgrade_code)
set(msi_manifest_options --msi "${NAME}.msi" --msi-product-code "${msi_product_code}"
                         --msi-upgrade-code "${msi_upgrade_code}")
