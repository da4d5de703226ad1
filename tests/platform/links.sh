#!/bin/sh
# Runs the folder-link tests: the test prefix gets a tree whose subfolder is a link to a folder
# outside it (Wine shows a host symbolic link as a folder link), which a tree deletion must not
# follow.
set -e
: "${WINEPREFIX:?run inside tools/test.sh (no test prefix set)}"
root=$WINEPREFIX/drive_c/kx-links
rm -rf "$root"
mkdir -p "$root/tree/sub" "$root/outside"
echo keep > "$root/outside/keep.txt"
echo x > "$root/tree/sub/x.txt"
ln -s ../outside "$root/tree/link"
status=0
"$(dirname "$0")/../../tools/wine-exec.sh" "$1" --gtest_color=no --gtest_filter='*DirectoryLinks*' \
    --gtest_also_run_disabled_tests || status=$?
rm -rf "$root"
exit $status
