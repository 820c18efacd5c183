# The decision on real photos with the real vision models.
set(_photos "${QUORVEL_CACHE_DIR}/test-photos")
function(keepsake_test name photo)
  cmake_parse_arguments(T "" "EXIT" "ARGS;EXPECT;REFUSE" ${ARGN})
  if(NOT DEFINED T_EXIT)
    set(T_EXIT 0)
  endif()
  string(REPLACE ";" "|" _args "${photo};${T_ARGS}")
  string(REPLACE ";" "@@" _expect "${T_EXPECT}")
  string(REPLACE ";" "@@" _refuse "${T_REFUSE}")
  add_test(NAME keepsake_${name}
           COMMAND ${CMAKE_COMMAND} -DKEEPSAKE=$<TARGET_FILE:keepsake> "-DARGS=${_args}"
                   "-DEXPECT=${_expect}" "-DREFUSE=${_refuse}" -DEXPECT_EXIT=${T_EXIT}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/RunKeepsake.cmake)
  set_tests_properties(keepsake_${name} PROPERTIES LABELS models)
endfunction()

set(_sk "${_photos}/python3-skimage")
set(_cv "${_photos}/opencv-doc")
set(_tux "${_photos}/tuxpaint-stamps-default")
keepsake_test(coffee_cup ${_sk}/coffee.png
              EXPECT "\"kind\":\"cutout\"" "\"form\":\"(mug|teacup|roundDish)\"")
foreach(_p astronaut.png camera.png)
  string(REPLACE "." "_" _n ${_p})
  keepsake_test(${_n}_people ${_sk}/${_p} EXPECT "\"skip\":\"(people|cutOff)\"")
endforeach()
keepsake_test(handSrc_people ${_cv}/opencv4/html/handSrc.jpg EXPECT "\"skip\":\"(people|cutOff)\"")
keepsake_test(chelsea_living ${_sk}/chelsea.png EXPECT "\"skip\":\"living\"")
keepsake_test(cat_living ${_cv}/opencv4/html/cat_det.jpg EXPECT "\"skip\":\"living\"")
keepsake_test(horse_living ${_sk}/horse.png EXPECT "\"skip\":\"living\"")
keepsake_test(dog_living ${_tux}/animals/mammals/dogs/dog.png EXPECT "\"skip\":\"living\"")
keepsake_test(hubble_noSubject ${_sk}/hubble_deep_field.jpg EXPECT "\"skip\":\"noSubject\"")
keepsake_test(rocket_keepsake ${_sk}/rocket.jpg REFUSE "\"kind\":\"skip\"" "\"family\":\"gate\"")
keepsake_test(mince_pie_food ${_tux}/seasonal/christmas/Mince_Pie.png
              EXPECT "\"form\":\"(snack|nigiri|sweets|pastry)\"")
keepsake_test(pagoda_form ${PROJECT_SOURCE_DIR}/resources/20230402_173054.jpg
              EXPECT "\"form\":\"pagoda\"")
keepsake_test(frame_choice ${_sk}/coffee.png ARGS --frame EXPECT "\"skip\":\"frame\"")
keepsake_test(truncated_unreadable ${_sk}/truncated.jpg EXIT 1)
keepsake_test(leuven_not_cutout_or_gate ${_cv}/examples/data/leuvenA.jpg
              REFUSE "\"kind\":\"cutout\"" "\"family\":\"gate\"")
# A postcard's back draws text, which needs the GUI application the tool decides inside.
keepsake_test(dusk_lake_postcard
              ${_photos}/plasma-workspace-wallpapers/summer_1am/contents/screenshot.jpg
              EXPECT "\"form\":\"postcard\"")
