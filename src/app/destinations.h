#pragma once

// Mounts each feature's screen at its sidebar destination in the home shell.
void registerDestinations();
