# Every target links tasklume_options and so shares one set of compile options.
add_library(tasklume_options INTERFACE)
target_compile_features(tasklume_options INTERFACE cxx_std_20)
target_compile_options(tasklume_options INTERFACE
  -Wall -Wextra -pedantic -Wold-style-cast -Wnon-virtual-dtor)
target_compile_definitions(tasklume_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
if(TASKLUME_SANITIZE)
  target_compile_options(tasklume_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tasklume_options INTERFACE -fsanitize=address,undefined)
endif()
