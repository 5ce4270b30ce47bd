#!/bin/sh
# Stands in for the program in the launcher's test: writes the folder it was
# started in and each of its arguments, each ended by a NUL byte.
printf '%s\0' "$(pwd)" "$@"
