# Sourced by the figure scripts.
# PID: nanoseconds its threads have run, user and system: the scheduler's
# count, where /proc/PID/stat's clock ticks (10 ms) would take a whole idle
# second's work as one tick or none.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {printf "%d", sum}'
}
