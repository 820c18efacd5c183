# Drawn bottles, can and food, each with its own transparency: the form's builder makes its model,
# named by its kind.
foreach(_fixture bottles:bottles-pair can:can nigiri:nigiri sweets:sweets pastry:pastry)
  string(REPLACE ":" ";" _pair "${_fixture}")
  list(GET _pair 0 _form)
  list(GET _pair 1 _file)
  snapshot_test(snapshot_form_${_file}
    ARGS form ${_form} ${CMAKE_CURRENT_SOURCE_DIR}/testdata/${_file}.png EXPECT_OUTPUT ${_form})
endforeach()

# Photos of a cup on its saucer and of plated food become a plate or a bowl showing them.
set(_photos ${QUORVEL_CACHE_DIR}/test-photos)
foreach(_photo python3-skimage/coffee.png qtwebengine5-examples/pasta.jpg
               qtwebengine5-examples/pizza.jpg)
  get_filename_component(_name ${_photo} NAME_WE)
  snapshot_test(snapshot_form_dish_${_name} ARGS form roundDish ${_photos}/${_photo}
    EXPECT_OUTPUT "plate|bowl" LABELS models)
endforeach()

# A tall gas cylinder is neither a can nor bottles standing on their caps: both builders decline
# and the dispatch carves it.
foreach(_form can bottles)
  snapshot_test(snapshot_form_${_form}_declines_a_gas_cylinder
    ARGS form ${_form} ${_photos}/tuxpaint-stamps-default/household/cylinder.png
    EXPECT_OUTPUT carving)
endforeach()

snapshot_test(snapshot_form_unknown ARGS form Bottles ${CMAKE_CURRENT_SOURCE_DIR}/testdata/can.png
  EXPECT_ERROR "\"Bottles\" is not a form")
