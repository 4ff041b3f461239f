# The steps of scripts/windows: Qt for Windows, the cross-build, the zip and the checks under
# Wine. Sourced after common.sh.
# shellcheck shell=bash

# mingw-w64 with the posix thread model (std::thread, Qt's threads); Wine 8 for the checks;
# Ninja for Qt's build; dpkg-dev for apt-get source; the Linux Qt's tools (qt6-base-dev-tools
# comes with qt6-base-dev) run in the cross-build; Qt's own Russian translation goes into the
# zip.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 ninja-build
    dpkg-dev xz-utils qt6-translations-l10n)

WINDOWS_BUILD_DIR="$TOP/build-windows"
MINGW_TRIPLET=x86_64-w64-mingw32
TOOLCHAIN_FILE="$TOP/packaging/windows/mingw-w64.cmake"

timing_start() {
    WINDOWS_T0=$(date +%s)
    WINDOWS_TLAST=$WINDOWS_T0
    WINDOWS_TIMES=()
}
timing_mark() {
    local now
    now=$(date +%s)
    WINDOWS_TIMES+=("$1: $((now - WINDOWS_TLAST)) s")
    WINDOWS_TLAST=$now
}
timing_report() {
    local line
    echo "scripts/windows: times"
    for line in "${WINDOWS_TIMES[@]}"; do
        echo "  $line"
    done
    echo "  in all: $(($(date +%s) - WINDOWS_T0)) s"
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# The Debian version of the Linux Qt, whose source is built for Windows: the cross-build runs
# the Linux Qt's moc, rcc and uic, which must be of the same version.
host_qt_debian_version() {
    dpkg-query -W -f='${Version}' qt6-base-dev
}

# The configuration of Qt for Windows: the modules the programs and tests use (Core, Gui,
# Widgets, Test) as DLLs, the windows and offscreen platform plugins, the bundled third-party
# libraries; everything the programs do not use is left out, which halves the build.
qt_configure() {
    local src=$1 build=$2 prefix=$3
    cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
        -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
        -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_jpeg=OFF -DFEATURE_icu=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_direct2d=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_openssl=OFF -DFEATURE_zstd=OFF
}

# Three changes to the windows platform plugin, each where it asks for what this build leaves
# out:
# - Debian's source has no Wintab headers (src/3rdparty/wintab is removed as non-free), which
#   the tablet support includes: the plugin is built without it where the header is missing.
#   Tablets then work as mice.
# - Without OpenGL the plugin still asks for dynamic OpenGL's classes to tell software OpenGL.
# - Without Direct2D, QtGui has no DirectWrite font database, which the plugin would offer: it
#   keeps to the GDI one (Windows' classic fonts), as with the option fontengine=gdi.
qt_patch() {
    local src=$1
    local plugin="$src/src/plugins/platforms/windows"
    sed -i 's|^qt_internal_extend_target(QWindowsIntegrationPlugin CONDITION QT_FEATURE_tabletevent$|qt_internal_extend_target(QWindowsIntegrationPlugin CONDITION QT_FEATURE_tabletevent AND EXISTS "${QtBase_SOURCE_DIR}/src/3rdparty/wintab/wintab.h"|' \
        "$plugin/CMakeLists.txt"
    sed -i 's|^#if QT_CONFIG(tabletevent)$|#if QT_CONFIG(tabletevent) \&\& __has_include(<wintab.h>)|' \
        "$plugin/qwindowscontext.cpp" "$plugin/qwindowspointerhandler.cpp" \
        "$plugin/qwindowspointerhandler.h"
    sed -i '/^static inline bool isSoftwareGl()$/,/^#endif/ s|^#if QT_CONFIG(dynamicgl)$|#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)|' \
        "$plugin/qwindowswindow.cpp"
    sed -i 's|^#if QT_CONFIG(directwrite3)$|#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)|' \
        "$plugin/qwindowsintegration.cpp"
    grep -q 'wintab/wintab.h"' "$plugin/CMakeLists.txt" &&
        grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' "$plugin/qwindowswindow.cpp" &&
        grep -q 'QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' "$plugin/qwindowsintegration.cpp" || {
        echo "scripts/windows: Qt's windows plugin did not take the changes of qt_patch" >&2
        exit 1
    }
}

# Adds the source entries of the Debian archive the machine already uses, once.
ensure_debian_sources() {
    local version=$1
    apt-get source --print-uris -qq "qt6-base=$version" >/dev/null 2>&1 && return 0
    echo "Adding the source entries of the Debian archive (for Qt's source)"
    local list=/etc/apt/sources.list.d/tavix-debian-src.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            as_root tee "$list" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            as_root tee /etc/apt/sources.list.d/tavix-debian-src.list >/dev/null
    fi
    as_root apt-get update -qq
}

# Sets QT_WINDOWS to Qt for Windows, built now unless the cache holds it for this Qt version
# and this recipe.
ensure_windows_qt() {
    local version cache recipe prefix
    version=$(host_qt_debian_version)
    cache=${TAVIX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavix-windows}
    recipe=$({
        echo "$version"
        declare -f qt_configure qt_patch
        cat "$TOOLCHAIN_FILE"
    } | sha256sum | cut -c1-12)
    prefix="$cache/qt-${version%%+*}-$recipe"
    QT_WINDOWS=$prefix
    if [ -f "$prefix/.complete" ]; then
        echo "Qt for Windows: $prefix (built before)"
        return 0
    fi

    echo "Building Qt ${version%%+*} for Windows into $prefix (about half an hour on 2 cores)"
    mkdir -p "$cache"
    # Another Qt version's or recipe's build is of no more use.
    find "$cache" -mindepth 1 -maxdepth 1 ! -name "qt-${version%%+*}-$recipe" -exec rm -rf {} +
    local work="$cache/work"
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    ensure_debian_sources "$version"
    (cd "$work" && apt-get source -qq --download-only "qt6-base=$version")
    local orig
    orig=$(ls "$work"/qt6-base_*.orig.tar.xz)
    tar -xf "$orig" -C "$work"
    local src
    src=$(ls -d "$work"/qtbase-everywhere-src-*)
    qt_patch "$src"
    qt_configure "$src" "$work/build" "$prefix" >"$work/configure.log" 2>&1 || {
        tail -40 "$work/configure.log" >&2
        exit 1
    }
    cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || {
        tail -40 "$work/build.log" >&2
        exit 1
    }
    cmake --install "$work/build" >/dev/null
    # Qt's licences go into the zip beside the DLLs.
    mkdir -p "$prefix/licenses"
    cp "$src/LICENSES/LGPL-3.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$prefix/licenses/"
    touch "$prefix/.complete"
    rm -rf "$work"
}

# The mingw-w64 run-time DLLs the programs need beside them.
mingw_runtime_dlls() {
    local gcc_dir
    gcc_dir=$(dirname "$("$MINGW_TRIPLET-g++-posix" -print-libgcc-file-name)")
    echo "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
        "/usr/$MINGW_TRIPLET/lib/libwinpthread-1.dll"
}

# Cross-builds the programs and the tests into build-windows/; the tests run under Wine
# through ctest.
build_windows() {
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$TOP" -B "$WINDOWS_BUILD_DIR" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
        -DCMAKE_PREFIX_PATH="$QT_WINDOWS" -DCMAKE_FIND_ROOT_PATH="$QT_WINDOWS" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 \
        "${launcher[@]}" >/dev/null
    cmake --build "$WINDOWS_BUILD_DIR" -j"$(nproc)"
}

project_version() {
    sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$TOP/CMakeLists.txt"
}

# build-windows/tavix-config-<version>-win64.zip: one folder with the two programs, the Qt DLLs
# and plugins they load, Qt's Russian translation, the MinGW run-time DLLs and the licences.
pack_windows_zip() {
    local version name stage zip
    version=$(project_version)
    name="tavix-config-$version-win64"
    stage="$WINDOWS_BUILD_DIR/$name"
    zip="$WINDOWS_BUILD_DIR/$name.zip"
    rm -rf "$stage" "$zip"
    mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations" "$stage/licenses"
    cp "$WINDOWS_BUILD_DIR/tavix-config.exe" "$WINDOWS_BUILD_DIR/tavix-cli.exe" "$stage/"
    cp "$QT_WINDOWS"/bin/Qt6Core.dll "$QT_WINDOWS"/bin/Qt6Gui.dll "$QT_WINDOWS"/bin/Qt6Widgets.dll \
        "$stage/"
    cp "$QT_WINDOWS/plugins/platforms/qwindows.dll" "$stage/platforms/"
    cp "$QT_WINDOWS/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
    # shellcheck disable=SC2046
    cp $(mingw_runtime_dlls) "$stage/"
    cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
    cp "$QT_WINDOWS"/licenses/*.txt "$stage/licenses/"
    # Qt's folders relative to the program: its translations are found there.
    printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' \
        >"$stage/qt.conf"
    "$MINGW_TRIPLET-strip" "$stage"/*.exe "$stage"/*.dll "$stage"/platforms/*.dll \
        "$stage"/styles/*.dll
    sed "s/@VERSION@/$version/g; s/@QT_VERSION@/$(host_qt_debian_version | sed 's/+.*//')/g" \
        "$TOP/packaging/windows/README.txt.in" | sed 's/$/\r/' >"$stage/README.txt"
    (cd "$WINDOWS_BUILD_DIR" && cmake -E tar cf "$zip" --format=zip "$name")
    echo "scripts/windows: $zip ($(du -k "$zip" | cut -f1) KB)"
}

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# A simulated unit on a pseudo-terminal reachable through the link given, every line it receives
# traced: start_unit LINK TRACE; its process number in UNIT_PID.
start_unit() {
    local link=$1 trace=$2
    "$RUN_DIR/tavix-sim" --link "$link" --trace "$trace" --step 30 >/dev/null &
    UNIT_PID=$!
    UNIT_PIDS+=("$UNIT_PID")
    local i
    for i in $(seq 100); do
        [ -L "$link" ] && return 0
        sleep 0.1
    done
    echo "scripts/windows: the simulator did not make $link" >&2
    exit 1
}

stop_units() {
    [ ${#UNIT_PIDS[@]} -eq 0 ] || kill "${UNIT_PIDS[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    UNIT_PIDS=()
}

# What the unit received, without the time stamps.
trace_lines() {
    sed 's/^[0-9-]* [0-9:.]*  //' "$1"
}

# A backup file without the moments it was made and read.
without_moments() {
    iconv -f CP1251 -t UTF-8 "$1" | grep -v -E '^(Saved|date)='
}

fail_check() {
    echo "scripts/windows: FAILED: $*" >&2
    CHECK_FAILURES=$((CHECK_FAILURES + 1))
}

# A private Wine prefix whose COM5 and COM6 are the pseudo-terminals given: Wine's own port
# table (HKLM\Software\Wine\Ports) makes the devices and lists them under
# HARDWARE\DEVICEMAP\SERIALCOMM, as Windows does for real ports, when the Wine server starts.
# The server is ended with SIGTERM, which saves the registry quietly (-k's own SIGINT also dumps
# every object of the server on its error output).
make_wine_prefix() {
    local com5=$1 com6=$2
    rm -rf "$WINEPREFIX"
    "$WINE" wineboot --init >/dev/null 2>&1
    "$WINE" reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$com5" /f >/dev/null
    "$WINE" reg add 'HKLM\Software\Wine\Ports' /v COM6 /t REG_SZ /d "$com6" /f >/dev/null
    "$WINESERVER" -k15 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    # The checks' server, started here without an output: it takes a port's pseudo-terminal as
    # its controlling terminal, and the hang-up when a simulated unit ends makes it dump every
    # object it holds.
    "$WINESERVER" -p >/dev/null 2>&1
}

# WINEPATH and Qt's plugin folder for programs of build-windows/: Qt from the Qt folder, the
# MinGW run-time from the compiler's folders. Wine hands a program none of the host's QT_
# variables; a WINE-prefixed one reaches it without the prefix.
with_build_qt() {
    local dirs=() dll
    for dll in "$QT_WINDOWS/bin/Qt6Core.dll" $(mingw_runtime_dlls); do
        dirs+=("$("$WINE" winepath -w "$(dirname "$dll")" 2>/dev/null)")
    done
    WINEPATH=$(
        IFS=';'
        echo "${dirs[*]}"
    )
    WINEQT_PLUGIN_PATH=$("$WINE" winepath -w "$QT_WINDOWS/plugins" 2>/dev/null)
    export WINEPATH WINEQT_PLUGIN_PATH
}

# Runs the zip's programs and the tests under Wine against simulated units.
check_windows_build() {
    # The Linux simulator, and the Linux tavix-cli whose bytes on the wire the Windows one must
    # repeat (scripts/run's quick build).
    configure_run
    build_targets "$RUN_DIR" tavix-sim tavix-cli

    local check="$WINDOWS_BUILD_DIR/check" name
    name="tavix-config-$(project_version)-win64"
    rm -rf "$check"
    mkdir -p "$check/linux"
    (cd "$check" && cmake -E tar xf "$WINDOWS_BUILD_DIR/$name.zip")
    local app="$check/$name"
    cp "$RUN_DIR/tavix-cli" "$check/linux/"

    export WINEPREFIX="$check/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine's ANSI and console code pages follow the locale: Windows-1251 and 866, as on a
    # Russian Windows. LC_ALL, since the machine need not have the Russian locale installed
    # (Wine takes the code pages from the name alone, LANG alone then gives 1252).
    { export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8; } 2>/dev/null
    CHECK_FAILURES=0
    UNIT_PIDS=()
    trap stop_units EXIT

    start_unit "$check/ttyCOM5" "$check/windows-trace.txt"
    start_unit "$check/ttyCOM6" "$check/tests-trace.txt"
    make_wine_prefix "$(readlink -f "$check/ttyCOM5")" "$(readlink -f "$check/ttyCOM6")"
    "$WINE" reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' | grep -q 'COM5' ||
        fail_check "Wine lists no COM5 under HARDWARE\\DEVICEMAP\\SERIALCOMM"
    # A value longer than any port's name comes before COM6's in the list: the tests must still
    # find COM6 after it.
    local serialcomm='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'
    "$WINE" reg delete "$serialcomm" /v '\Device\Serial5' /f >/dev/null 2>&1
    "$WINE" reg add "$serialcomm" /v '\Device\Overlong' /t REG_SZ /d "$(printf '%0300d' 0)" \
        /f >/dev/null
    "$WINE" reg add "$serialcomm" /v '\Device\Serial5' /t REG_SZ /d COM6 /f >/dev/null

    # 1. The tests, their Qt from the build's Qt folder; the port exchanges go to COM6.
    (
        with_build_qt
        export TAVIX_TEST_COM=COM6
        cd "$WINDOWS_BUILD_DIR" && ctest --output-on-failure --timeout 300
    ) || fail_check "tests under Wine"

    # 2. The programs from the zip alone: nothing on WINEPATH.
    local version
    version=$("$WINE" "$app/tavix-cli.exe" --version 2>&1 | tr -d '\r') || true
    [[ $version == *"$(project_version)"* ]] ||
        fail_check "tavix-cli.exe --version said \"$version\""

    # 3. A read and a write of a unit by the Linux tavix-cli, then by tavix-cli.exe over COM5:
    #    the same lines must reach the unit.
    start_unit "$check/ttyLinux" "$check/linux-trace.txt"
    "$check/linux/tavix-cli" read --port "$check/ttyLinux" -o "$check/linux-read.ini" \
        2>"$check/linux-read.log" || fail_check "the Linux read (see $check/linux-read.log)"
    sed -e 's/^mobile3=""/mobile3="89031112233"/' -e 's/^GSMlen="30"/GSMlen="40"/' \
        "$check/linux-read.ini" >"$check/changed.ini"
    cmp -s "$check/linux-read.ini" "$check/changed.ini" &&
        fail_check "the simulated unit's settings changed: changed.ini changes nothing"
    "$check/linux/tavix-cli" write --port "$check/ttyLinux" "$check/changed.ini" \
        2>"$check/linux-write.log" || fail_check "the Linux write (see $check/linux-write.log)"

    local winread winchanged
    winread=$("$WINE" winepath -w "$check/windows-read.ini" 2>/dev/null)
    winchanged=$("$WINE" winepath -w "$check/changed.ini" 2>/dev/null)
    "$WINE" "$app/tavix-cli.exe" read --port COM5 -o "$winread" >/dev/null \
        2>"$check/windows-read.log" ||
        fail_check "tavix-cli.exe read (see $check/windows-read.log)"
    "$WINE" "$app/tavix-cli.exe" write --port COM5 "$winchanged" >/dev/null \
        2>"$check/windows-write.log" ||
        fail_check "tavix-cli.exe write (see $check/windows-write.log)"
    if ! diff <(trace_lines "$check/linux-trace.txt") <(trace_lines "$check/windows-trace.txt"); then
        fail_check "tavix-cli.exe sent other lines than the Linux tavix-cli (above)"
    elif [ "$(trace_lines "$check/windows-trace.txt" | grep -c '^mobile3=89031112233$')" -ne 1 ]; then
        fail_check "tavix-cli.exe's write did not reach the unit"
    fi
    # Its lines, redirected to a file, in Windows-1251 with CR LF: the same words as the Linux
    # tool's (the backup's path aside).
    if ! diff <(head -3 "$check/linux-read.log") \
        <(iconv -f CP1251 -t UTF-8 "$check/windows-read.log" | tr -d '\r' | head -3); then
        fail_check "tavix-cli.exe's lines differ from the Linux tool's (above)"
    fi
    if ! diff <(without_moments "$check/linux-read.ini") <(without_moments "$check/windows-read.ini"); then
        fail_check "tavix-cli.exe's backup file differs from the Linux one (above)"
    fi
    [ -f "$app/Log.txt" ] || fail_check "tavix-cli.exe kept no Log.txt beside itself"

    # 4. The window, as tavix-config.exe builds it, connects over COM5, reads the unit into its
    #    pages and disconnects.
    local before
    before=$(trace_lines "$check/windows-trace.txt" | wc -l)
    (
        with_build_qt
        export TAVIX_TEST_COM=COM5 WINEQT_QPA_PLATFORM=offscreen
        "$WINE" "$WINDOWS_BUILD_DIR/tests/app/tst_windowoverport.exe" \
            -o "$("$WINE" winepath -w "$check/window.log" 2>/dev/null),txt" >/dev/null 2>&1
    ) || fail_check "the window over COM5 (see $check/window.log)"
    [ "$(trace_lines "$check/windows-trace.txt" | tail -n +$((before + 1)) | head -1)" = group_info ] ||
        fail_check "the window's Connect did not read the unit on COM5"

    stop_units
    trap - EXIT
    "$WINESERVER" -k15 2>/dev/null || true
    if [ "$CHECK_FAILURES" -ne 0 ]; then
        echo "scripts/windows: $CHECK_FAILURES check(s) failed" >&2
        exit 1
    fi
    echo "scripts/windows: every check under Wine passed"
}
