# Manifests made for publishing (VEK_PUBLISH) need the real download folder:
# an address of a reserved example domain is the placeholder, and one that is
# not https would have winget and Scoop fetch the release unprotected. Both
# are refused at configure, before anything is built. (The same names as
# release_manifests.py refuses when it writes the manifests.)
if(NOT VEK_PUBLISH)
  return()
endif()
string(REGEX REPLACE "^[A-Za-z]+://([^/:]*).*$" "\\1" host "${download_url}")
string(TOLOWER "${host}" host)
if(NOT download_url MATCHES "^https://")
  message(FATAL_ERROR "VEK_DOWNLOAD_URL (${download_url}) is not an https:// address: winget "
                      "and Scoop would download the release unprotected. Give the https:// "
                      "folder where the release is published")
endif()
if(host MATCHES "^(.*\\.)?(example|invalid|test|localhost)$"
   OR host MATCHES "^(.*\\.)?example\\.(com|net|org)$")
  message(FATAL_ERROR "VEK_DOWNLOAD_URL (${download_url}) is the placeholder (a reserved "
                      "example domain), not where the release is published: give the real "
                      "folder to publish")
endif()
