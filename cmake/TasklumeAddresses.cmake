# The addresses the Help menu and the About window open. An address in a domain reserved for
# examples or tests reaches nobody, so it counts as none: the program then opens its manual.
function(tasklume_real_address out address)
  string(TOLOWER "${address}" lower)
  # The host is what follows "scheme://" or "@", up to a port, path, query or fragment.
  string(REGEX REPLACE "^[a-z][a-z0-9+.-]*://([^@/]*@)?" "" host "${lower}")
  string(REGEX REPLACE "^[^@]*@" "" host "${host}")
  string(REGEX REPLACE "[:/?#].*$" "" host "${host}")
  string(REGEX REPLACE "\\.$" "" host "${host}")
  if(host STREQUAL "" OR host MATCHES
     "(^|\\.)example\\.(org|com|net)$|(^|\\.)(example|invalid|test|localhost)$")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "${address}" PARENT_SCOPE)
  endif()
endfunction()

tasklume_real_address(TASKLUME_PRODUCT_PAGE "${TASKLUME_PRODUCT_URL}")
tasklume_real_address(TASKLUME_SUPPORT_ADDRESS "${TASKLUME_SUPPORT_EMAIL}")
if(NOT TASKLUME_PRODUCT_PAGE OR NOT TASKLUME_SUPPORT_ADDRESS)
  message(STATUS "No real product page or support address given: Help opens the manual's pages")
endif()
