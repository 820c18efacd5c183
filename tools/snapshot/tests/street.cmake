# The street dioramas of the sample records, and records read from JSON files: a valid one
# draws, an invalid one fails with the decoder's error.
foreach(_structure bridge arch terrace crossing telescope veranda lane railSignal river track
    stairs storefront sunsetSkyline)
  snapshot_test(snapshot_street_${_structure} ARGS street ${_structure})
endforeach()
snapshot_test(snapshot_street_record
  ARGS street ${CMAKE_CURRENT_SOURCE_DIR}/testdata/street-bridge.json)
snapshot_test(snapshot_street_invalid_record
  ARGS street ${CMAKE_CURRENT_SOURCE_DIR}/testdata/street-invalid.json
  EXPECT_ERROR "structure: Invalid streetscape measurements")
snapshot_test(snapshot_street_unknown
  ARGS street Bridge EXPECT_ERROR "neither a street structure's case name nor a readable file")
