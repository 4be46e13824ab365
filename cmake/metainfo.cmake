# The AppStream metainfo. Its home page and screenshot need an address on
# the web, which only whoever publishes the project has: ADVERT_PUBLIC_URL
# (https://...), under which docs/advert-4x3.png is published as it is in
# the source tree. Without one the metainfo names neither.

# Writes the metainfo to `output`, naming `url` if it is not empty.
function(advert_metainfo output url)
  set(PUBLISHED "")
  if(NOT url STREQUAL "")
    # The address goes into XML as it is: refuse what would not stay one.
    if(NOT url MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/%+-]*)?$")
      message(FATAL_ERROR "ADVERT_PUBLIC_URL must be an https:// address with no "
                          "query, quotes, spaces or markup, not \"${url}\"")
    endif()
    string(REGEX REPLACE "/$" "" url "${url}")
    string(CONCAT PUBLISHED
      "  <url type=\"homepage\">${url}</url>\n"
      "  <screenshots>\n"
      "    <screenshot type=\"default\">\n"
      "      <caption>The two bands scrolling through the striped picture</caption>\n"
      "      <image type=\"source\" width=\"1600\" height=\"1200\">"
      "${url}/docs/advert-4x3.png</image>\n"
      "    </screenshot>\n"
      "  </screenshots>\n")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/dist/org.talvenmoor.advert.metainfo.xml.in ${output} @ONLY)
endfunction()
