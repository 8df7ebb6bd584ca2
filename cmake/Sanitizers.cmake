# TOVANE_SANITIZE="address;undefined" or "thread" builds everything instrumented.
if(TOVANE_SANITIZE)
  string(REPLACE ";" "," _san "${TOVANE_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_san})
endif()
