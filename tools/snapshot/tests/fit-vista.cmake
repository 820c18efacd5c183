# The prop and vista dioramas of their sample records in the measured-object form: every prop
# (the hat, sign, veranda and seat also tall) and every vista kind (the harbor with two and with
# four boats).
set(_fits ${CMAKE_CURRENT_SOURCE_DIR}/testdata/fits)
foreach(_sample
    prop-spheres prop-cap prop-cap-tall prop-board prop-board-tall prop-tower prop-veranda
    prop-veranda-tall prop-bench prop-bench-tall
    vista-deck vista-pond vista-path vista-overlook vista-harbor-two vista-harbor-four
    vista-suncatcher vista-pool)
  snapshot_test(snapshot_fit_${_sample} ARGS fit ${_fits}/${_sample}.json)
endforeach()
