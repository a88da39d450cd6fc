# cmake -DINPUT=... -DOUTPUT=... -DICONV=... -P ToShiftJis.cmake
# A text of the repository (UTF-8, LF) as the program reads it: CR LF line ends, Shift-JIS.
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT}.crlf "${text}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932 ${OUTPUT}.crlf
                OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
file(REMOVE ${OUTPUT}.crlf)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${INPUT} does not convert to Shift-JIS")
endif()
