/* The harness's INT 16h hook and DOS EXEC, for code built with -mregparm=3. */
	.code16
	.set	max_calls, 16
	.set	dirty_esp, 0x5a5a0000

	.data
	.globl	hook_count, hook_calls
hook_count:	.word	0
hook_calls:	.fill	max_calls * 2, 2, 0	/* AX, BX of each AH=03h call */
hook_old:	.long	0
save_sp:		.long	0
save_ss:		.word	0

	.text
/* Records AX and BX of every AH=03h call, then goes on to the BIOS. */
int16_hook:
	cmp	$0x03, %ah
	jne	1f
	push	%si
	mov	%cs:hook_count, %si
	cmp	$max_calls, %si
	jae	2f
	shl	$2, %si
	mov	%ax, %cs:hook_calls(%si)
	mov	%bx, %cs:hook_calls+2(%si)
	incw	%cs:hook_count
2:	pop	%si
1:	ljmp	*%cs:hook_old

	.globl	hook_install
hook_install:
	push	%es
	pushl	%ebx
	mov	$0x3516, %ax		/* INT 21h AH=35h: get vector into ES:BX */
	int	$0x21
	mov	%bx, %cs:hook_old
	mov	%es, %cs:hook_old+2
	mov	$0x2516, %ax		/* AH=25h: set vector from DS:DX */
	mov	$int16_hook, %dx
	int	$0x21
	popl	%ebx
	pop	%es
	retl

	.globl	hook_remove
hook_remove:
	push	%ds
	lds	%cs:hook_old, %dx
	mov	$0x2516, %ax
	int	$0x21
	pop	%ds
	retl

/* int dos_exec(const char* path, const void* block): AH=4Bh AL=00h, then
   AH=4Dh; returns AX of 4Dh (AH 0: a normal end, AL: exit code), or -1. */
	.globl	dos_exec
dos_exec:
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	%ebp
	push	%ds
	push	%es
	mov	%esp, %cs:save_sp
	mov	%ss, %cs:save_ss
	mov	%edx, %ebx
	mov	%eax, %edx
	mov	$0x4b00, %ax
	/* DOS promises a program neither the upper half of ESP nor DF=0:
	   start each one with both dirty. Real-mode stack use goes through
	   SP only, so the upper half is ours to set. */
	or	$dirty_esp, %esp
	std
	int	$0x21
	sbb	%cx, %cx
	cld
	cli				/* DOS 2 keeps no register through EXEC */
	mov	%cs:save_ss, %ss
	mov	%cs:save_sp, %esp
	sti
	pop	%es
	pop	%ds
	mov	$-1, %eax
	jcxz	1f
	jmp	2f
1:	mov	$0x4d, %ah
	int	$0x21
	movzwl	%ax, %eax
2:	popl	%ebp
	popl	%edi
	popl	%esi
	popl	%ebx
	retl
