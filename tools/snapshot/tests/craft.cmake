# Drawn craft pieces and statues, each with its own transparency, give their models.
foreach(_fixture teacup:teacup signboard:signboard glassPanel:glasspanel steamer:steamer
                 griddle:griddle statue:statue-bronze statue:statue-patina)
  string(REPLACE ":" ";" _pair "${_fixture}")
  list(GET _pair 0 _form)
  list(GET _pair 1 _file)
  snapshot_test(snapshot_form_${_file}
    ARGS form ${_form} ${CMAKE_CURRENT_SOURCE_DIR}/testdata/${_file}.png)
endforeach()

# A motorcycle in a garage is neither a statue, nor a tea cup, nor a steamer basket.
foreach(_form statue teacup steamer)
  snapshot_test(snapshot_form_${_form}_refuses_a_motorcycle
    ARGS form ${_form} ${QUORVEL_CACHE_DIR}/test-photos/python3-skimage/motorcycle_left.png
    EXPECT_ERROR "the ${_form} builder gave no model" LABELS models)
endforeach()
