# Fit records in the measured-object form: the gate samples (painted, wooden, wooden with
# medallions) and a street record draw; a record that fails its validity test and a record
# that is not in the measured-object form fail with the reason.
set(_fits ${CMAKE_CURRENT_SOURCE_DIR}/testdata/fits)
foreach(_sample gate-painted gate-wooden gate-medallions street-bridge)
  snapshot_test(snapshot_fit_${_sample} ARGS fit ${_fits}/${_sample}.json)
endforeach()
snapshot_test(snapshot_fit_invalid
  ARGS fit ${_fits}/gate-invalid.json EXPECT_ERROR "gate-invalid.json: not a valid gate record")
snapshot_test(snapshot_fit_not_measured_object
  ARGS fit ${CMAKE_CURRENT_SOURCE_DIR}/testdata/street-bridge.json
  EXPECT_ERROR "Invalid number of keys found, expected one.")
snapshot_test(snapshot_fit_missing_file
  ARGS fit ${_fits}/no-such-record.json EXPECT_ERROR "not a readable file")
