# Sourced by the shell tests and scripts that wait: sets $factor, the time
# factor of testtiming.h, from MOX_TEST_TIME_FACTOR or else from the cache of
# the build folder $testtime_build (1 where neither has one), and stops
# with a clear message on anything but a whole number from 1 to 50.
factor=${MOX_TEST_TIME_FACTOR:-}
if [ -z "$factor" ] && [ -f "${testtime_build:-}/CMakeCache.txt" ]; then
    factor=$(sed -n 's/^MOX_TEST_TIME_FACTOR:[A-Z]*=//p' "$testtime_build/CMakeCache.txt")
fi
factor=${factor:-1}
case $factor in
'' | *[!0-9]* | 0*) factor_ok=0 ;;
*) [ "$factor" -le 50 ] && factor_ok=1 || factor_ok=0 ;;
esac
if [ "$factor_ok" != 1 ]; then
    echo "MOX_TEST_TIME_FACTOR=$factor: the time factor must be a whole number from 1 to 50" >&2
    exit 2
fi
unset factor_ok
