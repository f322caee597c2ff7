# Build-wide settings that keep a cold build short: the compiler cache, the linker, and the
# precompiled headers shared by the targets whose compile flags are alike.

# The compiler cache, told to key on paths relative to the source top (so that a clone in another
# folder hits what this one stored) and to accept precompiled headers.
find_program(YARVEN_CCACHE ccache)
find_program(YARVEN_ENV env)
if(YARVEN_CCACHE AND YARVEN_ENV)
    set(yarven_launcher ${YARVEN_ENV} CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros ${YARVEN_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${yarven_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${yarven_launcher})
endif()

# Debug information at its first level (line tables and function names: backtraces and profiles
# read as before, local variables and types are left out) instead of the full one, which made each
# compile about a quarter slower and the objects three times larger. A Debug build keeps it all.
foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
                         "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
endforeach()

# The fastest linker the machine has: mold (package mold), else lld, else the default one.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold YARVEN_LINKER_MOLD)
if(YARVEN_LINKER_MOLD)
    add_link_options(-fuse-ld=mold)
else()
    check_linker_flag(CXX -fuse-ld=lld YARVEN_LINKER_LLD)
    if(YARVEN_LINKER_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

option(YARVEN_UNITY_TESTS "Compile each test program's sources together" ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
option(YARVEN_PCH "Precompile the standard library's, Qt's and GoogleTest's headers" ON)

# yarven_precompile(TARGETS...): the targets get the shared precompiled headers. The headers are
# chosen and shared at the end of the configuration (yarven_share_precompiled_headers), when every
# target's link dependencies are known.
function(yarven_precompile)
    set_property(GLOBAL APPEND PROPERTY YARVEN_PCH_TARGETS ${ARGN})
endfunction()

# The imported targets (Qt modules, GoogleTest, ...) whose usage requirements reach a target.
function(yarven_imported_dependencies target out)
    get_target_property(pending ${target} LINK_LIBRARIES)
    set(seen "")
    set(imported_deps "")
    while(pending)
        list(POP_FRONT pending dep)
        # Dependencies behind LINK_ONLY bring no compile flags; other generator expressions are
        # Qt's own platform targets, reached through the plain names as well.
        if(NOT dep OR dep MATCHES "^\\$<" OR NOT TARGET ${dep} OR dep IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${dep})
        get_target_property(aliased ${dep} ALIASED_TARGET)
        get_target_property(imported ${dep} IMPORTED)
        if(aliased)
            list(APPEND pending ${aliased})
            continue()
        elseif(imported)
            list(APPEND imported_deps ${dep})
        endif()
        get_target_property(next ${dep} INTERFACE_LINK_LIBRARIES)
        if(next)
            list(APPEND pending ${next})
        endif()
    endwhile()
    set(${out} "${imported_deps}" PARENT_SCOPE)
endfunction()

# One precompiled header per kind of target, built by a small target of its own; every target of
# the kind reuses it. GCC uses a precompiled header only where the compile has every macro that the
# header's compile had (more are fine while the header does not test them) and the same -fPIC, so
# a kind is what of Qt (none, QtCore, QtWidgets) and GoogleTest a target links: each adds macros
# or -fPIC, and their headers are in the kind's header. Google Benchmark adds neither, and its few
# programs would not repay a header of their own. QtTest's header is left
# out, since it tests macros that differ per folder. So are <filesystem> and the Qt headers that
# include it (QDir, QFileInfo): they bring std::quoted and the like, which argument-dependent lookup
# would then prefer to a file's own function of that name.
# The headers of one kind: std, then _core or _widgets, then _gtest.
function(yarven_kind_headers kind out_headers out_links)
    set(headers <algorithm> <array> <cstdint> <cstdlib> <functional> <map> <memory>
        <optional> <set> <span> <stdexcept> <string> <string_view> <utility> <vector>)
    set(links "")
    if(kind MATCHES "_widgets")
        list(APPEND links Qt6::Widgets)
        list(APPEND headers <QByteArray> <QCoreApplication> <QObject> <QPointer>
             <QString> <QStringList> <QTimer> <QVariant> <QAction> <QGuiApplication> <QKeyEvent>
             <QApplication> <QCheckBox> <QComboBox> <QHeaderView> <QLabel> <QLineEdit>
             <QMainWindow> <QMdiArea> <QMdiSubWindow> <QPlainTextEdit> <QPushButton> <QSpinBox>
             <QTreeWidget> <QWidget>)
    elseif(kind MATCHES "_core")
        list(APPEND links Qt6::Core)
        list(APPEND headers <QByteArray> <QCoreApplication> <QObject> <QPointer>
             <QString> <QStringList> <QTimer> <QVariant>)
    endif()
    if(kind MATCHES "_gtest")
        list(APPEND links GTest::gtest GTest::gmock)
        list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    set(${out_headers} "${headers}" PARENT_SCOPE)
    set(${out_links} "${links}" PARENT_SCOPE)
endfunction()

# The donor targets, one per kind.
function(yarven_make_precompiled_header_donors)
    if(NOT YARVEN_PCH)
        return()
    endif()
    foreach(qt std std_core std_widgets)
        foreach(kind ${qt} ${qt}_gtest)
            yarven_kind_headers(${kind} headers links)
            set(donor yarven_pch_${kind})
            add_library(${donor} OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
            target_link_libraries(${donor} PRIVATE ${links})
            target_precompile_headers(${donor} PRIVATE ${headers})
        endforeach()
    endforeach()
endfunction()

function(yarven_share_precompiled_headers)
    if(NOT YARVEN_PCH)
        return()
    endif()
    get_property(targets GLOBAL PROPERTY YARVEN_PCH_TARGETS)
    foreach(target ${targets})
        yarven_imported_dependencies(${target} deps)
        set(kind std)
        if(Qt6::Widgets IN_LIST deps OR Qt6::Gui IN_LIST deps)
            string(APPEND kind _widgets)
        elseif(Qt6::Core IN_LIST deps)
            string(APPEND kind _core)
        endif()
        if(GTest::gtest IN_LIST deps)
            string(APPEND kind _gtest)
        endif()
        target_precompile_headers(${target} REUSE_FROM yarven_pch_${kind})
    endforeach()
endfunction()
