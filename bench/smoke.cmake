# Runs every benchmark binary once on tiny data, as briefly as Google
# Benchmark allows: proof that they build, make their data and run, not a
# measurement. A binary fails the smoke run when it exits non-zero, which it
# does when a benchmark reported an error or a ratio could not be formed.
string(REPLACE "|" ";" binaries "${BENCHMARKS}")
foreach(binary ${binaries})
  execute_process(COMMAND ${binary} --small --benchmark_min_time=0.01
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${binary} failed (${status}):\n${out}\n${err}")
  endif()
  message(STATUS "${binary}: ok")
endforeach()
