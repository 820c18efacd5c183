# Runs the application with no display at all (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM):
# "--help" and "--version" print to standard output and end with 0, an unknown option prints
# the usage to standard error and ends with 2.
#   cmake -DAPP=<quorvel> -P CommandLine.cmake
function(expect args status out_pattern err_pattern)
  execute_process(
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${APP} ${args}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT rc STREQUAL "${status}" OR NOT out MATCHES "${out_pattern}" OR NOT err MATCHES "${err_pattern}")
    message(FATAL_ERROR "quorvel ${args}: status ${rc} (expected ${status})\n"
                        "stdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

expect("--help" 0 "^Usage: quorvel \\[options\\].*--version.*--demo.*--album <FOLDER>" "^$")
expect("--version" 0 "^Quorvel [0-9]+\\.[0-9]+" "^$")
expect("--no-such-option" 2 "^$" "no-such-option.*Usage: quorvel")
