/* The harness's INT 16h hook and DOS EXEC, for code built with -mregparm=3. */
	.code16
	.set	maxcalls, 16
	.set	dirtyesp, 0x5a5a0000

	.data
	.globl	hookcount, hookcalls
hookcount:	.word	0
hookcalls:	.fill	maxcalls * 2, 2, 0	/* AX, BX of each AH=03h call */
hookold:	.long	0
savesp:		.long	0
savess:		.word	0

	.text
/* Records AX and BX of every AH=03h call, then goes on to the BIOS. */
int16hook:
	cmp	$0x03, %ah
	jne	1f
	push	%si
	mov	%cs:hookcount, %si
	cmp	$maxcalls, %si
	jae	2f
	shl	$2, %si
	mov	%ax, %cs:hookcalls(%si)
	mov	%bx, %cs:hookcalls+2(%si)
	incw	%cs:hookcount
2:	pop	%si
1:	ljmp	*%cs:hookold

	.globl	hookinstall
hookinstall:
	push	%es
	pushl	%ebx
	mov	$0x3516, %ax		/* INT 21h AH=35h: get vector into ES:BX */
	int	$0x21
	mov	%bx, %cs:hookold
	mov	%es, %cs:hookold+2
	mov	$0x2516, %ax		/* AH=25h: set vector from DS:DX */
	mov	$int16hook, %dx
	int	$0x21
	popl	%ebx
	pop	%es
	retl

	.globl	hookremove
hookremove:
	push	%ds
	lds	%cs:hookold, %dx
	mov	$0x2516, %ax
	int	$0x21
	pop	%ds
	retl

/* int dosexec(const char* path, const void* block): AH=4Bh AL=00h, then
   AH=4Dh; returns AX of 4Dh (AH 0: a normal end, AL: exit code), or -1. */
	.globl	dosexec
dosexec:
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	%ebp
	push	%ds
	push	%es
	mov	%esp, %cs:savesp
	mov	%ss, %cs:savess
	mov	%edx, %ebx
	mov	%eax, %edx
	mov	$0x4b00, %ax
	/* DOS promises a program neither the upper half of ESP nor DF=0:
	   start each one with both dirty. Real-mode stack use goes through
	   SP only, so the upper half is ours to set. */
	or	$dirtyesp, %esp
	std
	int	$0x21
	sbb	%cx, %cx
	cld
	cli				/* DOS 2 keeps no register through EXEC */
	mov	%cs:savess, %ss
	mov	%cs:savesp, %esp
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
