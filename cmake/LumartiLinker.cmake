# Executables link with lld when it is installed (the set-up installs it): it
# takes about a third of the CPU time of the default linker on our test,
# benchmark and fuzz programs. A build runs its links side by side, so lld's
# own threads would cost more CPU than they save. A linker chosen in
# CMAKE_EXE_LINKER_FLAGS is left alone.
if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" LUMARTI_HAVE_LLD)
    if(LUMARTI_HAVE_LLD)
        add_link_options(-fuse-ld=lld LINKER:--threads=1)
    endif()
endif()
