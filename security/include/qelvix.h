#pragma once
// The login-security library's interface for host programs.
#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
