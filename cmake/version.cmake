# The version of Vek and the texts that go with it: the one place they are
# written. vekversion.h, the programs' version block, the registry label of
# VekSetReg, the packages and the installer are generated from these.
set(VEK_VERSION_MAJOR "4")
set(VEK_VERSION_MINOR "6.0")
set(VEK_VERSION_STATUS "Under development (unstable)")
set(VEK_VERSION_YEAR "2026")
set(VEK_VERSION_MONTH "02")
set(VEK_VERSION_DAY "14")
set(VEK_SOURCE_REVISION 89420)
# The word after the version in the registry label ("4.6.0 Pre-release"): a
# name of the registry record alone, which makes no release a pre-release.
set(VEK_REGISTRY_STAGE "Pre-release")
set(VEK_PUBLISHER "The Vek Development Team")
set(VEK_COPYRIGHT "Copyright (C) ${VEK_VERSION_YEAR} ${VEK_PUBLISHER}")
# The project's one address: its web site, where bugs are reported too.
set(VEK_PROJECT_URL "https://vek-project.example/")
# What the package managers show of Vek.
set(VEK_DESCRIPTION "The Windows programs of Vek, an interpreted language environment")
set(VEK_LICENSE "MIT")
# The package managers' names of Vek: winget's identifier (Publisher.Package)
# and Scoop's manifest.
set(VEK_WINGET_ID "Vek.Vek")
set(VEK_SCOOP_NAME "vek")

set(VEK_VERSION "${VEK_VERSION_MAJOR}.${VEK_VERSION_MINOR}")
# A version with a status ("Under development (unstable)") is a pre-release,
# and the status alone decides: its packages' manifests go under identifiers
# of their own (Vek.Vek.Pre-release, vek-pre-release), and only a version
# without a status (and with an engine) gets Vek.Vek and vek.
if(VEK_VERSION_STATUS)
  set(VEK_PRE_RELEASE ON)
else()
  set(VEK_PRE_RELEASE OFF)
endif()
# The folder where a release's files are published, which the winget and Scoop
# manifests name; a release published elsewhere sets VEK_DOWNLOAD_URL.
set(VEK_DEFAULT_DOWNLOAD_URL "${VEK_PROJECT_URL}download/${VEK_VERSION}/")
set(VEK_VERSION_TEXT
    "${VEK_VERSION} ${VEK_VERSION_STATUS} (${VEK_VERSION_YEAR}-${VEK_VERSION_MONTH}-${VEK_VERSION_DAY})")
set(VEK_REGISTRY_LABEL "${VEK_VERSION} ${VEK_REGISTRY_STAGE}")
# The fixed file version of the version block: the minor version without its
# point, and the revision cut to its 16-bit field.
string(REPLACE "." "" VEK_VERSION_MINOR_DIGITS "${VEK_VERSION_MINOR}")
math(EXPR VEK_REVISION_FIELD "${VEK_SOURCE_REVISION} % 65536")
set(VEK_FILE_VERSION_FIELDS "${VEK_VERSION_MAJOR},${VEK_VERSION_MINOR_DIGITS},${VEK_REVISION_FIELD},0")

# The version date at midnight UTC, in seconds since 1970: the one time of a
# build, which every time stamp in the programs, the debug files and the
# packages takes (SOURCE_DATE_EPOCH), so that the same sources give the same
# bytes whoever builds them, wherever and whenever, with or without .git.
function(vek_days_since_1970 year month day result)
  # Days from the civil date, in the proleptic Gregorian calendar, counting
  # years from March so that the leap day ends a year.
  if(month GREATER 2)
    math(EXPR y "${year}")
    math(EXPR m "${month} - 3")
  else()
    math(EXPR y "${year} - 1")
    math(EXPR m "${month} + 9")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${m} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${result} ${days} PARENT_SCOPE)
endfunction()
vek_days_since_1970(${VEK_VERSION_YEAR} ${VEK_VERSION_MONTH} ${VEK_VERSION_DAY} VEK_VERSION_DAYS)
math(EXPR VEK_SOURCE_DATE_EPOCH "${VEK_VERSION_DAYS} * 86400")

# Writes the generated version sources into the build (VEK_GENERATED_DIR).
function(vek_generate_version_sources)
  configure_file(${PROJECT_SOURCE_DIR}/src/gnuwin32/front-ends/vekversion.h.in
                 ${VEK_GENERATED_DIR}/vekversion.h @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/versioninfo.rci.in
                 ${VEK_GENERATED_DIR}/versioninfo.rci @ONLY)
endfunction()
