# Runs PROGRAM with ARGUMENTS (a list) and without a display, and checks its exit status (STATUS) and what
# it printed: OUT and ERR are regular expressions that standard output and standard error must match.
#   cmake -DPROGRAM=… -DARGUMENTS=… -DSTATUS=… -DOUT=… -DERR=… -P CommandLineCheck.cmake
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY ${PROGRAM} ${ARGUMENTS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
set(shown "exit status: ${status}\nstandard output:\n${out}\nstandard error:\n${err}")
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "pellam ${ARGUMENTS}: exit status ${status}, not ${STATUS}\n${shown}")
endif()
if(NOT out MATCHES "${OUT}")
    message(FATAL_ERROR "pellam ${ARGUMENTS}: standard output does not match '${OUT}'\n${shown}")
endif()
if(NOT err MATCHES "${ERR}")
    message(FATAL_ERROR "pellam ${ARGUMENTS}: standard error does not match '${ERR}'\n${shown}")
endif()
