#!/bin/sh
# The framework is the bottom layer: no file in src/framework includes anything of the program
# (resources/, src/store, src/board, src/dialogs, src/app, src/cli). Prints each offending line.
framework="${1:?usage: layering_test.sh SRC_FRAMEWORK_DIR}"
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"((\.\./)*(resources|store|board|dialogs|app|cli)/|resource\.h|programresources\.h)' \
        "$framework"; then
    echo "src/framework must not include the program's headers" >&2
    exit 1
fi
exit 0
