# wav_data(FILE OUT): the sample bytes of a WAV file's data chunk, as hex
# digits, exactly as many as the chunk's header gives (a pad byte that ends
# an odd-sized chunk is not a sample).
function(wav_data file out)
  file(READ ${file} head LIMIT 256 HEX)
  string(FIND "${head}" "64617461" at)  # "data"
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} has no data chunk")
  endif()
  math(EXPR size_at "${at} + 8")
  string(SUBSTRING "${head}" ${size_at} 8 le)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" be "${le}")
  math(EXPR size "0x${be}")
  math(EXPR offset "${at} / 2 + 8")
  file(READ ${file} bytes OFFSET ${offset} LIMIT ${size} HEX)
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
