#!/usr/bin/env bash
# The layering rule as a test: only platform/ may include system interfaces of GIO, X11, OpenSSL,
# inotify or the image codecs, and no library includes a header of a library above it.
set -u
top=${1:?source folder}
cd "$top" || exit 2
status=0
system='#include[[:space:]]*<(gio/|glib|X11/|xcb/|openssl/|sys/inotify\.h|jpeglib\.h|png\.h|tiffio|gif_lib\.h|openjpeg|libraw/)'
hits=$(grep -rnE "$system" core app panels fileops viewer 2>/dev/null)
if [ -n "$hits" ]; then
    echo "system interfaces outside platform/:"; echo "$hits"; status=1
fi
check() { # folder, pattern of folders it must not include
    local folder=$1 forbidden=$2 found
    found=$(grep -rnE "#include[[:space:]]*\"($forbidden)" "$folder" 2>/dev/null)
    if [ -n "$found" ]; then
        echo "$folder/ includes a library above it:"; echo "$found"; status=1
    fi
}
check platform 'core/|app/|panels/|fileops/|viewer/'
check core 'app/|panels/|fileops/|viewer/'
check fileops 'panels/|viewer/|app/'
check viewer 'panels/|fileops/|app/'
check panels 'app/'
exit $status
