#pragma once

// The answer a question gives when the operator only presses Enter. Yes where it goes on with
// what the operator asked for; No where Yes destroys what the unit holds or what the operator
// typed and has not written yet, so that a key pressed out of habit never wipes it.
enum class DefaultAnswer { Yes, No };
