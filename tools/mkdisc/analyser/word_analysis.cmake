# The builder's morphological analyser (MeCab). Linux links Debian's libmecab and reads the
# dictionary of mecab-ipadic-utf8. The Windows build compiles MeCab from Debian's source
# package (scripts/common.sh fetch_mecab_source unpacks it into build/deps/mecab) into a static
# library, so tlmkdisc.exe needs no DLL beyond the system's; it reads a dictionary folder
# given with --dictionary. Without the source the Windows builder has no word analysis.
# The global property talvo_word_dictionary names the dictionary folder the sample databases
# are built with (empty when this builder has no word analysis).
set(analyser_dir ${CMAKE_CURRENT_LIST_DIR})
set(TALVO_WORD_DICTIONARY /var/lib/mecab/dic/ipadic-utf8 CACHE PATH "Compiled UTF-8 IPA dictionary of MeCab")
set_property(GLOBAL PROPERTY talvo_word_dictionary "")
if(NOT EXISTS ${TALVO_WORD_DICTIONARY}/sys.dic)
  message(FATAL_ERROR "No MeCab dictionary in ${TALVO_WORD_DICTIONARY} (Debian: mecab-ipadic-utf8)")
endif()
if(NOT CMAKE_CROSSCOMPILING)
  find_path(TALVO_MECAB_INCLUDE mecab.h)
  find_library(TALVO_MECAB_LIBRARY mecab)
  if(NOT TALVO_MECAB_INCLUDE OR NOT TALVO_MECAB_LIBRARY)
    message(FATAL_ERROR "MeCab is missing (Debian: libmecab-dev)")
  endif()
  set_property(GLOBAL PROPERTY talvo_word_dictionary ${TALVO_WORD_DICTIONARY})
  target_sources(mkdisc_lib PRIVATE ${analyser_dir}/mecab_segmenter.cpp)
  target_include_directories(mkdisc_lib SYSTEM PRIVATE ${TALVO_MECAB_INCLUDE})
  target_link_libraries(mkdisc_lib PUBLIC ${TALVO_MECAB_LIBRARY})
  set_source_files_properties(${analyser_dir}/mecab_segmenter.cpp PROPERTIES
    COMPILE_DEFINITIONS "TALVO_WORD_DICTIONARY=\"${TALVO_WORD_DICTIONARY}\"")
  return()
endif()

set(TALVO_MECAB_SOURCE ${PROJECT_SOURCE_DIR}/build/deps/mecab CACHE PATH "MeCab source for the Windows builder")
if(NOT EXISTS ${TALVO_MECAB_SOURCE}/src/tagger.cpp)
  message(WARNING "No MeCab source in ${TALVO_MECAB_SOURCE}: tlmkdisc.exe has no word analysis")
  target_sources(mkdisc_lib PRIVATE ${analyser_dir}/no_segmenter.cpp)
  return()
endif()
# The analysis part of the library (no dictionary compiler, no trainer).
set(mecab_files param string_buffer char_property tagger connector tokenizer context_id dictionary utils viterbi
    writer iconv_utils dictionary_rewriter nbest_generator feature_index libmecab)
list(TRANSFORM mecab_files PREPEND ${TALVO_MECAB_SOURCE}/src/)
list(TRANSFORM mecab_files APPEND .cpp)
add_library(mecab_static STATIC ${mecab_files})
target_include_directories(mecab_static SYSTEM PUBLIC ${TALVO_MECAB_SOURCE}/src PRIVATE ${TALVO_MECAB_SOURCE})
# Its own build settings for Windows; DLL_EXPORT gives the declarations that a static link
# resolves (without it the header declares them as imports from a DLL).
target_compile_definitions(mecab_static PUBLIC DLL_EXPORT PRIVATE HAVE_GETENV HAVE_WINDOWS_H DIC_VERSION=102
  VERSION="0.996" PACKAGE="mecab" UNICODE _UNICODE MECAB_DEFAULT_RC="mecabrc" _stdcall=__stdcall)
target_compile_options(mecab_static PRIVATE -w)
set_target_properties(mecab_static PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF)
target_sources(mkdisc_lib PRIVATE ${analyser_dir}/mecab_segmenter.cpp)
target_link_libraries(mkdisc_lib PUBLIC mecab_static advapi32)
set_property(GLOBAL PROPERTY talvo_word_dictionary ${TALVO_WORD_DICTIONARY})
