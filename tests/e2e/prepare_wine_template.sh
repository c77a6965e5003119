#!/bin/bash
# Makes the Wine prefix that the screen tests and the installer test copy, unless it is ready
# from an earlier run with the same Wine and prefix set-up. Usage: prepare_wine_template.sh DIR SOURCE_DIR
set -u
template="$1" source="$2"
source "$source/scripts/common.sh"
source "$source/tests/e2e/wine_session.sh"
prepare_wine_template "$template"
