# onnxruntime, the vision runtime: no Debian package exists, so scripts/fetch-models
# puts its CPU library and its C/C++ API headers from pinned npm packages into the
# per-user cache. The vision layer compiles against the headers and loads the
# library when its first network runs, so a missing library fails the vision
# requests, not the start of every program that links the layer.
set(QUORVEL_ONNXRUNTIME_DIR "${QUORVEL_CACHE_DIR}/onnxruntime")
set(_ort_library "${QUORVEL_ONNXRUNTIME_DIR}/lib/libonnxruntime.so.1")
set(_ort_headers "${QUORVEL_ONNXRUNTIME_DIR}/include")
if(NOT EXISTS "${_ort_library}" OR NOT EXISTS "${_ort_headers}/onnxruntime_cxx_api.h")
  message(FATAL_ERROR
    "onnxruntime is missing from ${QUORVEL_ONNXRUNTIME_DIR}: run scripts/fetch-models "
    "(scripts/setup runs it), then configure again.")
endif()

add_library(onnxruntime::onnxruntime INTERFACE IMPORTED)
set_target_properties(onnxruntime::onnxruntime PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_ort_headers}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_ort_headers}"
  INTERFACE_COMPILE_DEFINITIONS "ORT_API_MANUAL_INIT;QUORVEL_ONNXRUNTIME_LIBRARY=\"${_ort_library}\""
  INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")
